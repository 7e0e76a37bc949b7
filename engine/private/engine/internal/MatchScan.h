// The diagonal scan behind DupDetector::BuildMatchIndicators, over an array of
// line classes. Both scans give identical results for every input: element L
// of indicators holds "a,b:a,b..." for the maximal runs of exactly L equal
// classes at positions (a.., b..), ordered by distance b-a, then by a. There
// is an element for every length from 0 to maxMatch, and none beyond: a list
// of millions of lines has runs of a few lengths only.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace twinscope {

struct ScanResult {
    std::vector<std::string> indicators;  // one per run length, 0..maxMatch
    int maxMatch = 0;
    bool operator==(const ScanResult&) const = default;
};

// The plain scan of every diagonal: (n-1)n/2 comparisons. The reference.
ScanResult ScanDiagonalsPlain(std::span<const int> classes, int thresholdLess1);
// The most match lines a scan gives: about 2.5 GB of match lines.
inline constexpr long long kMaxMatchLines = 50'000'000;

// The production scan: same result, close to linear on real code. Raises
// Error, before taking the memory, when it would give more than
// kMaxMatchLines runs (one block copied thousands of times). Runs on up to
// jobs threads (below 1 counts as 1).
ScanResult ScanDiagonalsFast(std::span<const int> classes, int thresholdLess1, int jobs);

}  // namespace twinscope
