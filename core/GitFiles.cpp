#include "core/GitFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/ChildProcess.h"
#include "core/GitProcess.h"
#include "core/NameSplit.h"

namespace twinscope {

namespace {

// Far above the listing of any real tree (a million paths of 200 bytes).
constexpr std::size_t kMaxListing = std::size_t{256} << 20;
// git's warnings kept for notes; the rest are counted.
constexpr std::size_t kKeptWarnings = 3;
// Enough of git's warnings to hold the names of many deep paths.
constexpr std::size_t kMaxWarningBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxUnreachable = 64;

// git's own test for a work tree walks up the same way; checking first spares
// a process per run outside any repository, and keeps a machine without git
// silent there.
bool MayBeInWorkTree(const std::string& folder) {
    if (EnvironmentRepositoryHolds(folder))
        return true;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::canonical(folder, ec);
    if (ec)
        return true;  // let git tell
    for (;;) {
        struct stat st {};
        if (::lstat((dir / ".git").c_str(), &st) == 0)
            return true;
        if (!dir.has_relative_path())
            return false;
        dir = dir.parent_path();
    }
}

std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

// The path of a warning that git could not read part of the tree:
//   warning: could not open directory 'PATH/': REASON
//   warning: unable to access 'PATH': REASON
// (PATH as git names it, relative to the folder). git cuts a message at
// 4 KiB; of a PATH cut there the folders before the cut are kept. Empty for
// other warnings.
std::string UnreachablePath(std::string_view line) {
    for (const std::string_view start : {std::string_view("warning: could not open directory '"),
                                         std::string_view("warning: unable to access '")}) {
        if (!line.starts_with(start))
            continue;
        std::size_t end = line.rfind("': ");
        if (end == std::string_view::npos || end < start.size())
            end = line.rfind('/');
        if (end == std::string_view::npos || end < start.size())
            return {};
        std::string path(line.substr(start.size(), end - start.size()));
        while (path.size() > 1 && path.ends_with('/'))
            path.pop_back();
        return path;
    }
    return {};
}

// A record of `ls-files -s -t`: "? PATH" for a new file ("? PATH/" for a
// nested repository) or "T MODE OBJECT STAGE\tPATH" for a tracked one (mode
// 160000: a submodule).
void TakeRecord(const std::string& record, GitListing& listing) {
    if (record.size() < 3 || record[1] != ' ')
        return;
    if (record[0] == '?') {
        std::string path = record.substr(2);
        if (path.ends_with('/')) {
            path.pop_back();
            listing.repositories.push_back(std::move(path));
        } else {
            listing.paths.push_back(std::move(path));
        }
        return;
    }
    const std::size_t tab = record.find('\t');
    if (tab == std::string::npos)
        return;
    std::string path = record.substr(tab + 1);
    if (record.compare(2, 7, "160000 ") == 0) {
        listing.repositories.push_back(std::move(path));
    } else {
        listing.paths.push_back(std::move(path));
    }
}

// The size of the index of the repository that holds folder: the one the
// environment names, or the nearest ".git" above it (a folder, or a file
// "gitdir: PATH" as in a linked work tree or a submodule). 0 when none is found.
std::uintmax_t IndexBytes(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (EnvironmentRepositoryHolds(folder)) {
        for (const std::string& entry : GitEnvironmentFor(folder)) {
            for (const std::string_view name : {"GIT_INDEX_FILE=", "GIT_DIR="}) {
                if (entry.starts_with(name)) {
                    const fs::path path(entry.substr(name.size()));
                    const auto size = fs::file_size(name == "GIT_DIR=" ? path / "index" : path, ec);
                    return ec ? 0 : size;
                }
            }
        }
    }
    fs::path dir = fs::canonical(folder, ec);
    for (; !ec; dir = dir.parent_path()) {
        const fs::path dotGit = dir / ".git";
        struct stat st {};
        if (::stat(dotGit.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            const auto size = fs::file_size(dotGit / "index", ec);
            return ec ? 0 : size;
        }
        if (::stat(dotGit.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            std::ifstream file(dotGit);
            std::string line;
            std::getline(file, line);
            if (!line.starts_with("gitdir: "))
                return 0;
            const auto size = fs::file_size(dir / line.substr(8) / "index", ec);
            return ec ? 0 : size;
        }
        if (!dir.has_relative_path())
            break;
    }
    return 0;
}

std::string Seconds(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

int GitIdleTimeoutMs(const std::string& folder) {
    if (const char* text = std::getenv("TWINSCOPE_GIT_TIMEOUT"); text != nullptr && *text != '\0') {
        double seconds = 0;
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, seconds);
        if (error == std::errc() && stop == end && seconds > 0 && seconds <= 86'400)
            return std::max(1, static_cast<int>(seconds * 1000));
    }
    const std::uintmax_t steps = IndexBytes(folder) / (std::uintmax_t{5} << 20);
    const std::uintmax_t ms = kGitIdleBaseMs * (1 + steps);
    return static_cast<int>(std::min<std::uintmax_t>(ms, kGitIdleMostMs));
}

GitListing ListGitFiles(const std::string& folder, const std::string& gitProgram,
                        const std::function<bool()>& cancelled, int idleTimeoutMs) {
    GitListing listing;
    if (!MayBeInWorkTree(folder))
        return listing;
    ChildControl control;
    control.stop = cancelled;
    control.idleTimeoutMs = idleTimeoutMs > 0 ? idleTimeoutMs : GitIdleTimeoutMs(folder);
    control.maxErrorBytes = kMaxWarningBytes;
    const ChildRun run = RunGitIn(
        folder, {"ls-files", "-z", "-s", "-t", "--cached", "--others", "--exclude-standard"},
        kMaxListing, control, gitProgram);
    listing.outcome = GitListing::Outcome::Failed;
    if (run.spawnError != 0) {
        listing.reason = run.spawnError == ENOENT
                             ? "git not found"
                             : std::string("cannot run git: ") + std::strerror(run.spawnError);
        return listing;
    }
    if (run.outputTooLarge) {
        listing.reason = "git listed more than 256 MiB of names";
        return listing;
    }
    if (run.timedOut) {
        listing.reason = "git wrote nothing for " + Seconds(control.idleTimeoutMs) +
                         " and was ended: a FIFO among its ignore files, say, blocks it";
        return listing;
    }
    if (run.exitStatus != 0) {
        // The plain message of a folder outside every repository; a broken
        // repository says more ("not a git repository: PATH", "bad index").
        if (run.err.find("not a git repository (or any") != std::string::npos) {
            listing.outcome = GitListing::Outcome::NotWorkTree;
            return listing;
        }
        const std::string line = FirstLine(run.err);
        listing.reason =
            line.empty() ? "git failed with status " + std::to_string(run.exitStatus) : line;
        return listing;
    }
    listing.outcome = GitListing::Outcome::Listed;
    for (const std::string& record : SplitNameList(run.out, true))
        TakeRecord(record, listing);
    listing.warningLines = run.errLines;
    for (std::size_t start = 0; start < run.err.size();) {
        const std::size_t end = std::min(run.err.find('\n', start), run.err.size());
        const std::string_view line(run.err.data() + start, end - start);
        if (!line.empty() && listing.warnings.size() < kKeptWarnings)
            listing.warnings.emplace_back(line);
        // A line cut by the limit names no whole path.
        if (std::string path = UnreachablePath(line);
            !path.empty() && end < run.err.size() && listing.unreachable.size() < kMaxUnreachable)
            listing.unreachable.push_back(std::move(path));
        start = end + 1;
    }
    return listing;
}

}  // namespace twinscope
