// Suffix and LCP arrays over an array of line classes: the index behind the
// diagonal scan and the clone classes. Internal to the engine.
#pragma once

#include <span>
#include <vector>

namespace twinscope {

// Renumbers the classes densely from 0 in ascending order of their values, so
// that counting sorts can bucket them; returns the number of distinct values.
int DenseClasses(std::span<const int> classes, std::vector<int>& dense);

// sa: the positions of s in the order of their suffixes; rank: its inverse.
// s holds values 0..alphabet-1. Linear time (SA-IS).
void BuildSuffixArray(const std::vector<int>& s, int alphabet, std::vector<int>& sa,
                      std::vector<int>& rank);
// The same arrays by prefix doubling with counting sorts, O(n log n): the
// reference that the linear construction is tested against.
void BuildSuffixArrayByDoubling(const std::vector<int>& s, int alphabet, std::vector<int>& sa,
                                std::vector<int>& rank);

// lcp[j]: the length of the common prefix of the suffixes sa[j - 1] and sa[j]
// (lcp[0] = 0).
std::vector<int> BuildLcp(const std::vector<int>& s, const std::vector<int>& sa,
                          const std::vector<int>& rank);

// The suffix index of the parts of a class array where runs of window equal
// lines can lie. A line whose class occurs once is in no run and ends every
// run that reaches it, so the index covers only the stretches between such
// lines that can hold a window, each followed by the unique line after it as
// a separator: no common prefix reaches past a separator, so the LCP values
// are the common extensions of the whole array.
struct RepeatIndex {
    std::vector<int> classes;  // the array, renumbered densely (DenseClasses)
    std::vector<int> kept;     // the array position of each index position
    std::vector<int> sa;       // over the kept positions
    std::vector<int> rank;
    std::vector<int> lcp;
};
// kept is empty when no two windows can be equal.
RepeatIndex BuildRepeatIndex(std::span<const int> classes, int window);

}  // namespace twinscope
