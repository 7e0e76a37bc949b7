#include "core/ListingFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "core/BinaryCheck.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"

namespace twinscope {

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw LoadError("Cannot open " + path + ": " + reason);
}

}  // namespace

void RequireRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        Refuse(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        Refuse(path, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        Refuse(path, "not a regular file");
}

ListingFile ReadListingFile(const std::string& path) {
    RequireRegularFile(path);

    // The start alone first, so that a large binary file is refused without
    // being read; the text itself ends at a zero byte further on.
    std::string start(kBinaryCheckBytes, '\0');
    std::ifstream probe(path, std::ios::binary);
    probe.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(probe.gcount()));
    if (LooksBinary(start)) {
        throw LoadError(BinaryFileRefusal(path));
    }
    const std::string bytes = ReadFileBytes(path, /*stopAtZeroByte=*/true);
    ListingFile file;
    std::vector<int> fileLines;
    // LF and CR LF files then need no regrowth of either list.
    const auto lineEnds = std::count(bytes.begin(), bytes.end(), '\n') + 1;
    file.lines.Reserve(static_cast<int>(std::min<std::ptrdiff_t>(lineEnds, INT_MAX)));
    fileLines.reserve(static_cast<std::size_t>(lineEnds));
    AppendLinesOfFile(path, bytes, file.lines, fileLines);
    file.rows.reserve(fileLines.size());
    for (const int line : fileLines)
        file.rows.push_back({0, line});
    return file;
}

}  // namespace twinscope
