// Fuzz target for the readers of lists of names: the --files-from list of
// twinscope-cli (ReadNameList, by lines or with -0), and git's -z listings,
// which the file walk and the changed-files list cut with the same
// SplitNameList (NUL-separated) that ReadNameList ends in.
//
//   byte 0   bit 0: NUL-separated (-0, and git's -z output), else by lines;
//            bits 1-7: a size limit for ReadNameList of 8 times their value
//            (0: the default limit)
//   rest     the list's bytes, read by ReadNameList from a file in memory and
//            cut by SplitNameList directly
//
// The names must be those of a byte-by-byte reading; ReadNameList must refuse
// exactly a list over its limit and, by lines, one that holds a NUL, with a
// CliError on one line that names the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliError.h"
#include "cli/NameList.h"
#include "core/NameSplit.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// Names end at the separator; by lines one CR before the LF is dropped (also
// at the end of the bytes); empty names are left out.
std::vector<std::string> NamesByteByByte(std::string_view bytes, bool nulSeparated) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::vector<std::string> names;
    std::string name;
    auto finish = [&] {
        if (!nulSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
        name.clear();
    };
    for (const char c : bytes) {
        if (c == separator)
            finish();
        else
            name.push_back(c);
    }
    finish();
    return names;
}

// A file in memory, opened by its /proc name as --files-from opens a path:
// a file on disk rewritten for every input would cost a flush each time.
struct Scratch {
    int fd = ::memfd_create("twinscope-name-list-fuzz", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
};

const Scratch& ScratchFile() {
    static const Scratch scratch;
    return scratch;
}

bool WriteScratch(std::string_view bytes) {
    const int fd = ScratchFile().fd;
    return fd >= 0 && ::ftruncate(fd, 0) == 0 &&
           ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool nulSeparated = (data[0] & 1) != 0;
    const std::size_t limit = std::size_t{8} * (data[0] >> 1);
    const std::size_t maxBytes = limit == 0 ? cli::kMaxNameListBytes : limit;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<std::string> expected = NamesByteByByte(bytes, nulSeparated);
    Check(SplitNameList(bytes, nulSeparated) == expected,
          "SplitNameList differs from a byte-by-byte reading");

    if (!WriteScratch(bytes))
        return 0;  // no scratch space: nothing to say about the reader
    const bool tooLong = bytes.size() > maxBytes;
    const bool refusedNul = !nulSeparated && bytes.find('\0') != std::string::npos;
    try {
        const std::vector<std::string> names =
            cli::ReadNameList(ScratchFile().path, nulSeparated, maxBytes);
        Check(!tooLong, "ReadNameList took a list over its limit");
        Check(!refusedNul, "ReadNameList took a NUL byte in a list by lines");
        Check(names == expected, "ReadNameList differs from a byte-by-byte reading");
    } catch (const cli::CliError& e) {
        const std::string_view message = e.what();
        Check(tooLong || refusedNul, "ReadNameList refused a list it should read");
        Check(message.find(ScratchFile().path) != std::string_view::npos,
              "ReadNameList's error does not name the list");
        Check(message.find_first_of("\r\n") == std::string_view::npos,
              "ReadNameList's error is not one line");
    }
    return 0;
}
