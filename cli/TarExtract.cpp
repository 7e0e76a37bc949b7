/*
 * Unpacks a tar stream with a state machine that Feed drives, so the pieces may be split at any
 * byte. A full header block goes to TakeHeader, which ends the archive, starts collecting an
 * extended header, or hands the entry to StartEntry. TakeExtended leaves a path, link target or
 * size in the next fields, which TakeHeader uses up on the following entry. StartEntry creates the
 * folder, link or file, and for a file Feed then writes the contents. Skip passes over what is
 * left and leads back to the next header; Finish must come last.
 */
#include "cli/TarExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cli/CliError.h"

namespace twinscope::cli {

namespace {

constexpr std::size_t kBlock = 512;

// The outer modulo turns 512 into 0 for a size that already fills its blocks: 700 gives 324, 1024
// gives 0.
std::uint64_t Padding(std::uint64_t size) {
    return (kBlock - size % kBlock) % kBlock;
}

// A header field up to its first NUL.
std::string Field(std::string_view block, std::size_t at, std::size_t size) {
    const std::string_view field = block.substr(at, size);
    // A value that fills its field has no NUL; find then gives npos and the whole field is taken.
    return std::string(field.substr(0, field.find('\0')));
}

// An octal number field, padded with spaces or NULs; nullopt when damaged
// (the base-256 form of huge sizes included: nothing here is that large).
std::optional<std::uint64_t> Octal(std::string_view block, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    bool digits = false;
    for (const char c : block.substr(at, size)) {
        if (c >= '0' && c <= '7') {
            // Checked before the multiplication, so that value * 8 + 7 still fits.
            if (value > (UINT64_MAX >> 3))
                return std::nullopt;
            value = value * 8 + static_cast<std::uint64_t>(c - '0');
            digits = true;
        } else if (c == ' ' || c == '\0') {
            // Padding in front of the digits is passed over, the first after them ends the number.
            // A field of padding alone reads as 0.
            if (digits)
                break;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// The sum is taken with the eight bytes of the checksum field itself counted as spaces, and with
// every byte unsigned. The block must be kBlock bytes long.
bool ChecksumHolds(std::string_view block) {
    const auto stored = Octal(block, 148, 8);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        sum += i >= 148 && i < 156 ? static_cast<unsigned char>(' ')
                                   : static_cast<unsigned char>(block[i]);
    }
    return stored && *stored == sum;
}

// The parts of a name, "." and empty ones dropped; refuses what could leave
// the folder.
std::vector<std::string> Parts(const std::string& name) {
    // "src/./a//b.h" gives src, a, b.h, and the slash that ends a folder's name adds no part.
    if (name.starts_with('/'))
        throw CliError("the archive holds an absolute name " + Quoted(name));
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..")
            throw CliError("the archive holds a name with '..' " + Quoted(name));
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// A link target that stays below the folder however its parts resolve:
// relative, its ".." parts only in front and no more of them than the
// link's folder is deep. What it names further down lies below the folder,
// since links are made only where they pass this test.
bool TargetStaysInside(const std::string& target, std::size_t linkDepth) {
    if (target.empty() || target.starts_with('/'))
        return false;
    std::size_t up = 0;
    bool down = false;
    for (std::size_t start = 0; start <= target.size();) {
        std::size_t end = target.find('/', start);
        if (end == std::string::npos)
            end = target.size();
        const std::string_view part(target.data() + start, end - start);
        if (part == "..") {
            // A ".." after a name is refused because that name may itself be a link, and the step
            // up would then start elsewhere. For a link one folder deep, "../lib/x" passes, while
            // "../../x" and "lib/../x" do not.
            if (down || ++up > linkDepth)
                return false;
        } else if (!part.empty() && part != ".") {
            down = true;
        }
        start = end + 1;
    }
    return true;
}

// Closes its descriptor when it goes out of scope, also when an exception leaves StartEntry. It
// cannot be copied, as two owners would close the same number twice.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { ::close(fd_); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string Failed(const std::string& name, int error) {
    return "cannot unpack " + Quoted(name) + ": " + std::strerror(error);
}

// Opens (making it when missing) a folder below dir, never through a link.
int OpenFolder(int dir, const std::string& part, const std::string& name) {
    int fd = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // EEXIST is no failure here, since the folder may have appeared after the first try; the
        // second openat decides whether it can be used. The descriptor returned belongs to the
        // caller.
        if (::mkdirat(dir, part.c_str(), 0700) != 0 && errno != EEXIST)
            throw CliError(Failed(name, errno));
        fd = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        throw CliError(Failed(name, errno));
    return fd;
}

}  // namespace

TarExtractor::TarExtractor(int rootFd, TarLimits limits) : root_(rootFd), limits_(limits) {}

// A file is still open here only when the stream stopped or failed within its data. What was
// written of it stays on disk.
TarExtractor::~TarExtractor() {
    if (file_ >= 0)
        ::close(file_);
}

// Callers pass data and padding as one count. With nothing to pass over, the next byte already
// belongs to a header.
void TarExtractor::Skip(std::uint64_t bytes) {
    remaining_ = bytes;
    padding_ = 0;
    state_ = bytes > 0 ? State::Skip : State::Header;
}

void TarExtractor::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        switch (state_) {
            case State::Header: {
                // Takes only what the block lacks: with 300 bytes pending, at most 212 more.
                const std::size_t take = std::min(kBlock - pending_.size(), bytes.size());
                pending_.append(bytes.substr(0, take));
                bytes.remove_prefix(take);
                if (pending_.size() == kBlock) {
                    // pending_ has to be empty before TakeHeader runs, since an extended header
                    // collects its records there next.
                    const std::string block = std::move(pending_);
                    pending_.clear();
                    TakeHeader(block);
                }
                break;
            }
            case State::Extended: {
                // In this state remaining_ keeps the full length of the records and pending_ grows
                // up to it; in Data and Skip it counts down.
                const std::size_t take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(remaining_ - pending_.size(), bytes.size()));
                pending_.append(bytes.substr(0, take));
                bytes.remove_prefix(take);
                if (pending_.size() == remaining_) {
                    const std::string records = std::move(pending_);
                    pending_.clear();
                    TakeExtended(records);
                    Skip(Padding(records.size()));
                }
                break;
            }
            case State::Data: {
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
                for (std::size_t done = 0; done < take;) {
                    // write may take fewer bytes than asked, hence the loop. It sets no errno when
                    // it returns 0, so that case is reported as a full disk.
                    const ssize_t n = ::write(file_, bytes.data() + done, take - done);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                        throw CliError(std::string("cannot unpack the archive: ") +
                                       std::strerror(n < 0 ? errno : ENOSPC));
                    done += static_cast<std::size_t>(n);
                }
                bytes.remove_prefix(take);
                remaining_ -= take;
                if (remaining_ == 0) {
                    // file_ is reset before the close, so that the destructor does not close the
                    // number again when a failed close raises. The result is checked because some
                    // write errors show up only at close.
                    const int fd = file_;
                    file_ = -1;
                    if (::close(fd) != 0)
                        throw CliError(std::string("cannot unpack the archive: ") +
                                       std::strerror(errno));
                    Skip(padding_);
                }
                break;
            }
            case State::Skip: {
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
                bytes.remove_prefix(take);
                remaining_ -= take;
                if (remaining_ == 0)
                    state_ = State::Header;
                break;
            }
            case State::End:
                return;  // the zero blocks that fill the last record
        }
    }
}

// Only a block of zeros leads to State::End, so a stream that stops neatly between two entries is
// refused as well.
void TarExtractor::Finish() {
    if (state_ != State::End)
        throw CliError("the archive ends early");
}

void TarExtractor::TakeHeader(std::string_view block) {
    // Must come before the checks below, as a block of zeros has neither the magic nor a matching
    // checksum. One such block is enough to end the archive.
    if (std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; })) {
        state_ = State::End;
        return;
    }
    if (!block.substr(257).starts_with("ustar") || !ChecksumHolds(block))
        throw CliError("the archive is damaged");
    // Extended headers count towards the limit too.
    if (++entries_ > limits_.maxEntries)
        throw CliError("the archive holds more than " + std::to_string(limits_.maxEntries) +
                       " entries");
    const auto fieldSize = Octal(block, 124, 12);
    if (!fieldSize)
        throw CliError("the archive is damaged");
    const char type = block[156];
    if (type == 'x' || type == 'g') {
        // Checked before any record is collected, because the records are held in memory until
        // they are complete.
        if (*fieldSize > limits_.maxExtendedHeaderBytes)
            throw CliError("the archive holds an extended header larger than " +
                           std::to_string(limits_.maxExtendedHeaderBytes) + " bytes");
        if (type == 'g') {
            Skip(*fieldSize + Padding(*fieldSize));  // the commit id, for people
        } else {
            remaining_ = *fieldSize;
            state_ = remaining_ > 0 ? State::Extended : State::Header;
        }
        return;
    }
    std::string name = Field(block, 0, 100);
    // Long names are split over two fields: prefix "a/b" and name "c.cpp" give "a/b/c.cpp".
    if (const std::string prefix = Field(block, 345, 155); !prefix.empty())
        name = prefix + "/" + name;
    std::string link = Field(block, 157, 100);
    std::uint64_t size = *fieldSize;
    // Values from an extended header win over those of the block. They are cleared below so that
    // they hold for one entry only.
    if (!nextPath_.empty())
        name = std::move(nextPath_);
    if (!nextLink_.empty())
        link = std::move(nextLink_);
    if (nextSizeSet_)
        size = nextSize_;
    nextPath_.clear();
    nextLink_.clear();
    nextSizeSet_ = false;
    StartEntry(type, name, link, size);
}

// Records "LENGTH KEY=VALUE\n", LENGTH counting the whole record.
void TarExtractor::TakeExtended(std::string_view records) {
    // In "12 path=a/b\n" the 12 counts its own digits, the space and the line feed. The record is
    // then the 12 - 2 - 2 = 8 characters "path=a/b".
    while (!records.empty()) {
        const std::size_t space = records.find(' ');
        std::size_t length = 0;
        for (std::size_t i = 0; i < space && space != std::string_view::npos; ++i) {
            const char c = records[i];
            // Stopping once length exceeds the data keeps a long run of digits from overflowing
            // it.
            if (c < '0' || c > '9' || length > records.size())
                throw CliError("the archive is damaged");
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        // The order matters: length is bounded on both sides before it serves as an index here and
        // in the subtraction below.
        if (space == std::string_view::npos || space == 0 || length <= space + 1 ||
            length > records.size() || records[length - 1] != '\n')
            throw CliError("the archive is damaged");
        const std::string_view record = records.substr(space + 1, length - space - 2);
        records.remove_prefix(length);
        const std::size_t eq = record.find('=');
        if (eq == std::string_view::npos)
            throw CliError("the archive is damaged");
        const std::string_view key = record.substr(0, eq);
        const std::string_view value = record.substr(eq + 1);
        if (key == "path") {
            nextPath_ = value;
        } else if (key == "linkpath") {
            nextLink_ = value;
        } else if (key == "size") {
            std::uint64_t v = 0;
            for (const char c : value) {
                // The bound lies a little under the exact one, so v * 10 plus a digit cannot
                // overflow.
                if (c < '0' || c > '9' || v > UINT64_MAX / 10 - 9)
                    throw CliError("the archive is damaged");
                v = v * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (value.empty())
                throw CliError("the archive is damaged");
            nextSize_ = v;
            nextSizeSet_ = true;
        }
    }
}

void TarExtractor::StartEntry(char type, const std::string& name, const std::string& link,
                              std::uint64_t size) {
    // NUL is the old mark of a regular file, and '7' a contiguous file, which is unpacked like
    // one.
    const bool regular = type == '0' || type == '\0' || type == '7';
    if (regular && size > limits_.maxFileBytes)
        throw CliError("cannot unpack " + Quoted(name) + ": larger than " +
                       std::to_string(limits_.maxFileBytes) + " bytes");
    const std::uint64_t padded = size + Padding(size);
    if (name.size() > limits_.maxNameBytes || link.size() > limits_.maxNameBytes)
        throw CliError("the archive holds a name longer than " +
                       std::to_string(limits_.maxNameBytes) + " bytes");
    if (!regular && type != '5' && type != '2') {
        Skip(padded);  // hard links, devices, FIFOs: nothing a source tree needs
        return;
    }
    const std::vector<std::string> parts = Parts(name);
    if (parts.empty()) {
        Skip(padded);  // the folder itself
        return;
    }
    // Each folder is opened relative to the one before, so no longer path is ever resolved through
    // a link. For "a/b/c.cpp" that is a, then b within a. The list keeps the descriptors open
    // until the leaf is made.
    std::vector<std::unique_ptr<OwnedFd>> folders;
    int dir = root_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folders.push_back(std::make_unique<OwnedFd>(OpenFolder(dir, parts[i], name)));
        dir = folders.back()->Get();
    }
    const std::string& leaf = parts.back();
    // A folder that is already there is accepted, so its entry may come after files within it.
    if (type == '5') {
        ::close(OpenFolder(dir, leaf, name));
        Skip(padded);
        return;
    }
    if (type == '2') {
        // The link's depth is the number of folders above it. A target that fails the test is
        // passed over without an error.
        if (TargetStaysInside(link, parts.size() - 1) &&
            ::symlinkat(link.c_str(), dir, leaf.c_str()) != 0)
            throw CliError(Failed(name, errno));
        Skip(padded);
        return;
    }
    // O_EXCL makes a second entry of the same name fail instead of overwriting the first.
    file_ = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file_ < 0)
        throw CliError(Failed(name, errno));
    remaining_ = size;
    padding_ = Padding(size);
    state_ = State::Data;
    // An empty file has no data to wait for, so it is closed at once.
    if (size == 0) {
        const int fd = file_;
        file_ = -1;
        ::close(fd);
        Skip(padding_);
    }
}

}  // namespace twinscope::cli
