// The size of a clone class as the outputs name it. A class's length counts
// the compared lines of each copy; a copy with blank or comment lines inside
// spans more lines of its file, and copies of one class may span different
// numbers of them.
#pragma once

#include <string>

#include "core/Clones.h"

namespace twinscope::cli {

// The fewest and most lines of its file that a copy of the class spans,
// over the copies that lie in one file; {0, 0} when none does.
struct PhysicalLengths {
    int fewest = 0;
    int most = 0;
};
PhysicalLengths PhysicalLengthsOf(const CloneClassPlaces& cloneClass);

// A token run (--tokens): "66 tokens (3-11 lines)".
// "12 lines" when every copy spans as many lines as it has compared lines;
// else "14 lines (12 compared)", or "13-16 lines (12 compared)" when the
// copies span different numbers of lines.
// A gapped class is named by its pieces' lines alone ("12 lines"): its
// copies' gaps are told where the copies are.
std::string ClassSizeText(const CloneClassPlaces& cloneClass);

// The lines of a class as a count: its length, or for a token run the lines
// its first copy spans.
int ClassLines(const CloneClassPlaces& cloneClass);

// "12-18", or with columns (a token run) "12:5-18:20".
std::string LineRangeText(const CopyPlace& place);
// The lines of a gapped copy that lie between its pieces (a gapped copy
// lies in one file): "47" or "47-48", several joined by ", "; "" when it
// has none.
std::string GapRangesText(const ClonePlace& copy);

}  // namespace twinscope::cli
