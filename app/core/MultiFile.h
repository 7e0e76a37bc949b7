// Joining several files into one listing: a header line "0 " + name before
// the non-blank lines of every file that has any.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "StringList.h"

namespace twinscope {

// Where a row of the joined listing came from.
struct RowOrigin {
    int file = -1;     // index into the file list; -1 never occurs for joined rows
    int fileLine = 0;  // 1-based physical line in that file; 0 for a header line
};

struct JoinedListing {
    StringList lines;             // not yet prepared
    StringList fileList;          // names in order; tag = header row or kNoHeaderRow
    std::vector<RowOrigin> rows;  // one per entry of lines
    bool multiFile = false;       // two or more files contributed lines
};

// Called before each file is read, with its index and the count (progress).
using JoinProgress = std::function<void(int index, int count)>;

// Reads the files in order (raises LoadError naming a file that cannot be
// read). multiFileBefore is the previous run's flag: it stays when fewer than
// two files contribute lines.
JoinedListing JoinFiles(const std::vector<std::string>& names, bool multiFileBefore,
                        const JoinProgress& progress = {});

}  // namespace twinscope
