// Reading the one file of a single-file run, as Load and the start-up file
// of the window do: refused unless it is a regular file that looks like text,
// then cut into its non-blank lines with the physical line of each.
#pragma once

#include <string>
#include <vector>

#include "core/MultiFile.h"
#include "engine/StringList.h"

namespace twinscope {

struct ListingFile {
    StringList lines;             // the non-blank lines, not yet prepared
    std::vector<RowOrigin> rows;  // one per line: file 0 and its physical line
};

// Raises LoadError ("Cannot open PATH: reason") unless path names a regular
// file (or a link to one): a folder, or a FIFO, device or socket, whose
// reading might never end.
void RequireRegularFile(const std::string& path);

// Raises LoadError naming path: it cannot be opened or read, it is a folder,
// a FIFO, a device or a socket (whose reading might never end), or it looks
// binary (LooksBinary).
ListingFile ReadListingFile(const std::string& path);

}  // namespace twinscope
