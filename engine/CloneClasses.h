// Clone classes: the copies of one block that the match pairs reach, each
// copy once and each block once. Found without listing the pairs: K copies
// of one block cost O(K), not O(K^2).
#pragma once

#include <span>
#include <vector>

namespace twinscope {

struct CloneClass {
    int length = 0;           // lines in each copy
    std::vector<int> starts;  // first line of each copy (index into the classes), ascending
    bool operator==(const CloneClass&) const = default;
};

// Every class of copies for one length: a copy (a, length) is in a class when
// the scan records a pair (a, b, length) or (b, a, length), and the copies
// of one class are the same run of line classes, all the copies of that run
// that some pair takes in, however the pairs link them. So no two classes
// hold the same run. The same threshold rules as the scan (below 2 counts as
// 2). Classes come in no particular order.
std::vector<CloneClass> FindCloneClasses(std::span<const int> classes, int thresholdLess1);

}  // namespace twinscope
