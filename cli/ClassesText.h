// The default output of twinscope-cli, for people: each clone class with the
// file and lines of every copy, and the summary that ends a run.
#pragma once

#include <string>

#include "cli/Analysis.h"
#include "cli/Output.h"

namespace twinscope::cli {

struct TextStyle {
    bool color = false;         // ANSI colours (a terminal, not switched off)
    bool baselineUsed = false;  // say of each class whether it is new
    bool shape = false;         // say which copies were renamed, and how
    int codeLines = 0;          // show this many lines of each class's first copy
    int jobs = 1;               // threads that write the text; the same bytes for any number
};

//   12 lines, 3 copies  [3f9a0c1e5b27d4a8]
//     src/a.c:7-18
//     src/b.c:40-51
// and a blank line after each class. With a baseline the first line ends
// in "new", "known" or "known, 1 new copy", and each new copy of a known
// class in "new". With codeLines, the first lines of the first copy follow
// its places, read back from the file, with their line numbers:
//       7 | int total = 0;
void ClassesTextOutput(const AnalysisResult& result, const TextStyle& style, OutputSink& sink);

// "Processed N lines in T: F files, E executable lines, D duplicated (P%),
// C clone classes", for standard error; with a baseline "(K new)", or
// "(K new, M new copies)" when known classes have new copies.
std::string SummaryText(const AnalysisResult& result, std::uint32_t milliseconds,
                        bool baselineUsed);

}  // namespace twinscope::cli
