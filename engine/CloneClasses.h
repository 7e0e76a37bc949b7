// Clone classes: the copies that the match pairs of one length link, each
// copy once. Equal to joining the pairs that the diagonal scan records,
// without listing them: K copies of one block cost O(K), not O(K^2).
#pragma once

#include <span>
#include <vector>

namespace twinscope {

struct CloneClass {
    int length = 0;           // lines in each copy
    std::vector<int> starts;  // first line of each copy (index into the classes), ascending
    bool operator==(const CloneClass&) const = default;
};

// Every class of copies that the scan's pairs (a, b, length) link for one
// length: (a, length) and (b, length) are in one class for every pair, and a
// class holds nothing else. The same threshold rules as the scan (below 2
// counts as 2). Classes come in no particular order.
std::vector<CloneClass> FindCloneClasses(std::span<const int> classes, int thresholdLess1);

}  // namespace twinscope
