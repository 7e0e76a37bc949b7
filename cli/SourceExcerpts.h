// The lines of the copies, read back from their files for the formats that
// show code (the CPD report's code fragment, the HTML page).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace twinscope::cli {

// Physical lines begin..end (1-based, both included) of file (an index into
// the run's files).
struct LineSpan {
    int file = -1;
    int begin = 0;
    int end = 0;
};

struct Excerpt {
    std::vector<std::string> lines;  // as the file has them, without line ends
    bool cut = false;                // more lines than the bound allowed
};

// The excerpt of each span, in the order given. Each file is read once, cut
// into lines by the rule the analysis used; a file that cannot be read now
// gives empty excerpts. An excerpt keeps at most maxBytes of lines (at least
// its first line), so that a huge class cannot blow up a report.
std::vector<Excerpt> ReadExcerpts(const std::vector<std::string>& files,
                                  const std::vector<LineSpan>& spans, std::size_t maxBytes);

}  // namespace twinscope::cli
