// The duplicate report: one line per match line, CR LF after each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "StringList.h"

namespace twinscope {

// The parts of "Matched N executable lines starting at X and Y".
struct MatchLineParts {
    int length = 0;          // N
    std::string runPart;     // "N executable lines"
    std::string first;       // X
    std::string second;      // Y
};
MatchLineParts ParseMatchLine(std::string_view line);

struct ReportInput {
    const std::vector<std::string>* matchLines = nullptr;
    bool multiFile = false;
    std::string fileName;              // single-file form
    const StringList* fileList = nullptr;  // multi-file form
    const StringList* listing = nullptr;   // prepared listing, to find rows
};

// The report's bytes. Single file: "<match line> of <file>". Multi-file:
// "N executable lines from <file of X> and <file of Y>". A multi-file run in
// which only one file contributed names that file in the single-file form.
std::string ReportText(const ReportInput& input);

// Writes bytes to path through a temporary file in the same folder and a
// rename, so a failed write leaves an existing file untouched. Raises
// WriteError naming the file and the reason.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace twinscope
