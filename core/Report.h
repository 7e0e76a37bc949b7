// The duplicate report: one line per match line, CR LF after each.
//
// The report is built from the pairs the match list's lines are written
// from, never from other parts of the detector, so it always says what the
// list shows. The file of a copy is found through the row that carries the
// copy's line number in the prepared listing (PlaceLocator), not through
// arithmetic on the line step, which names the wrong file for listings not
// numbered step, 2*step, ...
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicWrite.h"
#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/StringList.h"

namespace twinscope {

// The parts of "Matched N executable lines starting at X and Y".
struct MatchLineParts {
    int length = 0;       // N
    std::string runPart;  // "N executable lines"
    std::string first;    // X
    std::string second;   // Y
};
// Cuts a match line at "starting at" and " and ". A line of another shape
// gives whatever the cuts yield (never raises); match lines always fit.
MatchLineParts ParseMatchLine(std::string_view line);

struct ReportInput {
    // The pairs the match lines are written from (DupDetector::MatchPairs)
    // and their detector; null = empty list. Formatted on the detector's
    // threads (its Jobs), without a list of lines in memory.
    const std::vector<MatchPair>* matchPairs = nullptr;
    const DupDetector* detector = nullptr;
    // The writer of the pairs' lines, when the caller keeps one (the
    // window's list does); made from the detector when absent.
    const MatchLineWriter* writer = nullptr;
    // The TranListRows of listing, to find the rows without a search; made
    // when absent.
    const std::vector<int>* tranRows = nullptr;
    bool multiFile = false;                        // MultiFile: two or more files contributed
    std::string fileName;                          // single-file form: the file as given
    const StringList* fileList = nullptr;          // names; tag = header row or kNoHeaderRow
    const StringList* listing = nullptr;           // the prepared listing, to find rows
    const std::vector<RowOrigin>* rows = nullptr;  // per listing row: its file
    // The listing came from a multi-file run. When it did and multiFile is
    // false (only one file contributed), the single-file form names that one
    // contributing file instead of fileName, which belongs to an older load.
    bool multiFileRun = false;
};

// The report's bytes. Single file: "<match line> of <file>". Multi-file:
// "N executable lines from <file of X> and <file of Y>". An empty list gives
// an empty text. Multi-file needs fileList, listing and rows; when one is
// absent the files are named "".
std::string ReportText(const ReportInput& input);
// The same bytes handed to put in pieces of about a megabyte, so that the
// report of a large tree never has to be held whole in memory.
void WriteReportLines(const ReportInput& input, const ByteSink& put);

// The file the single-file form names: fileName, or for a multi-file run with
// one contributing file that file (fileName when none contributed).
std::string SingleFileNameOf(const ReportInput& input);

}  // namespace twinscope
