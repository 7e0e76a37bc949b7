// Joining several files into one listing: a header line "0 " + name before
// the non-blank lines of every file that has any.
//
// Blank lines (nothing but bytes 0x00..0x20) are dropped while the files are
// read, by the same rule by which listing preparation deletes them, so that
// preparation deletes nothing more and every header row stays the index of
// its header line. Each kept row remembers where it came from, because the
// prepared listing is renumbered and an editor needs the physical line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListingRows.h"
#include "engine/EngineJobs.h"
#include "engine/StringList.h"

namespace twinscope {

// Where a row of the joined listing came from.
struct RowOrigin {
    int file = -1;     // index into the file list
    int fileLine = 0;  // 1-based physical line in that file (blank lines counted); 0 for a header
    bool operator==(const RowOrigin&) const = default;
};

struct JoinedListing {
    StringList lines;             // not yet prepared
    StringList fileList;          // names in order; tag = header row or kNoHeaderRow
    std::vector<RowOrigin> rows;  // one per entry of lines
    bool multiFile = false;       // two or more files contributed lines (or the previous value)
};

// Texts that stand for the contents of files, by the name as listed: an
// editor's unsaved buffers. A listed name found here is not read from disk.
using ContentOverlay = std::map<std::string, std::string, std::less<>>;

// Called before each file is read, with its index and the count (progress).
using JoinProgress = std::function<void(int index, int count)>;

// Reads the files. Raises LoadError naming the first file in list order that
// cannot be read or is no regular file (a FIFO fed by a program would never
// end). multiFileBefore is the previous run's flag: it stays when fewer than
// two files contribute lines. Up to jobs threads read and cut the files
// ahead; the listing is joined in list order on the calling thread, which
// also calls progress, so the result is the same for any jobs (below 1 counts
// as 1).
JoinedListing JoinFiles(const std::vector<std::string>& names, bool multiFileBefore,
                        const JoinProgress& progress = {}, int jobs = HardwareJobs(),
                        const ContentOverlay* overlay = nullptr);

// Appends the non-blank lines of bytes to lines, cut by the rule of
// LineCutter.h that StringList::LoadFromBytes uses too (CR LF, CR, LF; a zero
// byte ends the text; a leading UTF-8 mark is dropped), and for each kept line its 1-based physical
// line number to fileLines. Returns the number of lines kept.
int AppendNonBlankLines(std::string_view bytes, StringList& lines, std::vector<int>& fileLines);
// AppendNonBlankLines over the bytes of the file called name: a line that
// the list cannot hold raises a LoadError that names the file.
void AppendLinesOfFile(const std::string& name, std::string_view bytes, StringList& lines,
                       std::vector<int>& fileLines);

}  // namespace twinscope
