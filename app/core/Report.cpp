#include "Report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Errors.h"
#include "ListingRows.h"
#include "Text.h"

namespace twinscope {

MatchLineParts ParseMatchLine(std::string_view line) {
    MatchLineParts parts;
    const Pos s = Find("starting at", line);
    const std::string_view rest = CopyFromView(line, s + 12);
    const Pos a = Find(" and", rest);
    if (a > 0) {
        parts.first = std::string(CopyView(rest, 1, a - 1));
        parts.second = std::string(CopyFromView(rest, a + 5));
    } else {
        parts.first = std::string(rest);
    }
    parts.runPart = std::string(CopyView(line, 9, s - 2 - 9 + 1));
    const std::string_view n = CopyView(parts.runPart, 1, Find(" ", parts.runPart) - 1);
    parts.length = StrToIntDef(n, 0);
    return parts;
}

namespace {

// Value of a line-number field (digits of one width); nullopt when it holds
// anything else, which no match line does.
std::optional<long long> FieldValue(std::string_view field) {
    if (field.empty() || field.size() > 18)
        return std::nullopt;
    long long v = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string_view FileOfLineNumber(const ReportInput& input, const ListingRowIndex& rows,
                                  const FileRowIndex& files, std::string_view field) {
    if (input.fileList == nullptr || input.listing == nullptr)
        return {};
    const auto value = FieldValue(field);
    if (!value)
        return {};
    const auto row = rows.RowOf(*value);
    if (!row)
        return {};
    return files.FileOf(*row);
}

}  // namespace

std::string SingleFileNameOf(const ReportInput& input) {
    if (input.multiFileRun && !input.multiFile && input.fileList != nullptr) {
        for (const auto& entry : input.fileList->Entries()) {
            if (entry.tag != kNoHeaderRow)
                return entry.text;
        }
    }
    return input.fileName;
}

void WriteReportLines(const ReportInput& input, const ByteSink& put) {
    if (input.matchLines == nullptr)
        return;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string text;
    auto lineDone = [&] {
        text += "\r\n";
        if (text.size() >= kPiece) {
            put(text);
            text.clear();
        }
    };
    if (!input.multiFile) {
        const std::string name = SingleFileNameOf(input);
        for (const auto& line : *input.matchLines) {
            text += line;
            text += " of ";
            text += name;
            lineDone();
        }
    } else {
        static const StringList kNone;
        const FileRowIndex files(input.fileList != nullptr ? *input.fileList : kNone);
        const ListingRowIndex rows(input.listing != nullptr ? *input.listing : kNone);
        for (const auto& line : *input.matchLines) {
            const MatchLineParts parts = ParseMatchLine(line);
            text += parts.runPart;
            text += " from ";
            text += FileOfLineNumber(input, rows, files, parts.first);
            text += " and ";
            text += FileOfLineNumber(input, rows, files, parts.second);
            lineDone();
        }
    }
    if (!text.empty())
        put(text);
}

std::string ReportText(const ReportInput& input) {
    std::string text;
    WriteReportLines(input, [&](std::string_view bytes) { text += bytes; });
    return text;
}

namespace {

[[noreturn]] void FailWrite(const std::string& path, int err) {
    throw WriteError("Cannot write " + path + ": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file a chain of symbolic links ends at (path itself when it is no
// link): the rename must replace that file, not the link, which would
// otherwise turn into a plain file and leave its target stale. A link whose
// target does not exist yet ends at that target, so the report is created
// where the link points.
std::string FinalTarget(const std::string& path) {
    // The limit the kernel itself puts on link chains.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // Some file systems report no size for links; a target never
        // exceeds PATH_MAX, and a longer read means the link changed.
        std::string target(
            static_cast<std::size_t>(st.st_size > PATH_MAX ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            FailWrite(path, errno);
        if (static_cast<std::size_t>(n) == target.size())
            FailWrite(path, ENAMETOOLONG);
        target.resize(static_cast<std::size_t>(n));
        if (target.empty())
            FailWrite(path, ENOENT);
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    FailWrite(path, ELOOP);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, [bytes](const ByteSink& put) { put(bytes); });
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce) {
    if (path.empty())
        FailWrite(path, ENOENT);
    // Errors name the path as given; the work happens at the link's target.
    const std::string target = FinalTarget(path);
    const std::string folder = FolderOf(target);
    const std::string base =
        target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    if (base.empty())
        FailWrite(path, EISDIR);

    // Keep the permission bits of a file that is being replaced; a new file
    // gets the usual bits under the process's umask.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            FailWrite(path, EISDIR);
        mode = old.st_mode & 07777;
        keepMode = true;
    }

    // Hidden, and named after the report as far as the length limit of a
    // name leaves room for the prefix and the random part.
    std::string temp = folder + "/." + base.substr(0, 200) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        FailWrite(path, errno);

    bool abandoned = false;
    auto abandon = [&](int err) {
        abandoned = true;
        ::close(fd);
        ::unlink(temp.c_str());
        FailWrite(path, err);
    };

    if (keepMode) {
        if (::fchmod(fd, mode) != 0)
            abandon(errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, mode & ~mask) != 0)
            abandon(errno);
    }
    auto put = [&](std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t done = ::write(fd, p, left);
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                abandon(errno);
            }
            p += done;
            left -= static_cast<std::size_t>(done);
        }
    };
    try {
        produce(put);
    } catch (...) {
        if (!abandoned) {
            ::close(fd);
            ::unlink(temp.c_str());
        }
        throw;
    }
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        FailWrite(path, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        FailWrite(path, err);
    }
}

}  // namespace twinscope
