/*
 * Reads a whole list of names, from a file or from standard input, into memory and only then has
 * SplitNameList cut it, so a list that fails halfway yields no names. Each failed check goes
 * through one lambda, which closes the file if one was opened and raises CliError; standard input
 * is left open.
 */
#include "cli/NameList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/CliError.h"

namespace twinscope::cli {

namespace {

std::string ListName(const std::string& source) {
    return source == "-" ? "from standard input" : Quoted(source);
}

// Whole multiples of 1 MiB are given as such: 268435456 becomes "256 MiB", while 1000 stays "1000
// bytes".
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<std::string> ReadNameList(const std::string& source, bool nulSeparated,
                                      std::size_t maxBytes) {
    const bool fromStdin = source == "-";
    const int fd = fromStdin ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    auto fail = [&](const std::string& reason) {
        const int saved = errno;
        if (!fromStdin && fd >= 0)
            ::close(fd);
        errno = saved;
        throw CliError("cannot read file list " + ListName(source) + ": " + reason);
    };
    if (fd < 0)
        fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(std::strerror(errno));
    // open with O_RDONLY succeeds on a directory, so it is told apart here, before the first read.
    if (S_ISDIR(st.st_mode))
        fail("is a directory");
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal came before any byte was read, so reading again loses nothing.
            if (errno == EINTR)
                continue;
            fail(std::strerror(errno));
        }
        if (got == 0)
            break;
        // Checked before the append, so bytes never grows past maxBytes; a list of exactly
        // maxBytes is still taken.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            fail("longer than " + SizeText(maxBytes));
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // No path holds a NUL byte: such a list was written for -0, and read by
    // lines it would yield one name cut short at its first NUL.
    if (!nulSeparated && bytes.find('\0') != std::string::npos)
        fail("it holds a NUL byte; names that end in NUL need -0");
    if (!fromStdin)
        ::close(fd);
    return SplitNameList(bytes, nulSeparated);
}

}  // namespace twinscope::cli
