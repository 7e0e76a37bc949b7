#include "engine/CloneClasses.h"

#include <algorithm>
#include <span>

#include "engine/internal/SuffixArray.h"

namespace twinscope {

// The scan records a pair (p, q) when the lines before p and q differ (or one
// of them is line 0) and their common extension L is at least the window; L
// is the LCP value of the lowest node of the LCP interval tree that holds
// both. So the copies of length L are leaves of one node v with lcp L, in
// different children of v and with different "colours" (the class of the
// line before).
//
// A leaf takes part unless every leaf outside its child has its own colour:
// then it has no pair. Whether the leaves outside a child share one colour
// is a question about two rank ranges, answered in O(1) by nextDiff (the
// next rank of another colour); the leaves of a child that take part are
// found by skipping runs of the excluded colour. The cost is the node's
// children plus its copies.
//
// The leaves of v that take part are all the copies of one block, so they
// are one class, however their pairs link them. (Mostly the pairs link them
// all anyway; only when the copies fall in exactly two children and two
// colours do the pairs leave two groups, (c1, x)-(c2, y) and (c1, y)-(c2, x),
// and those are still the same block.)
//
// A leaf lies under exactly one node of each lcp value, and the copies of one
// block of length L are the leaves of one node of lcp L, so no copy (p, L) is
// found twice and no block comes out as two classes.
namespace {

class NodeClasses {
public:
    NodeClasses(const std::vector<int>& position, const std::vector<int>& colour,
                const std::vector<int>& nextDiff, std::vector<CloneClass>& out)
        : position_(position), colour_(colour), nextDiff_(nextDiff), out_(out) {}

    // The node of lcp value length over ranks [lb, rb], children split at
    // the given ranks (each split starts a child).
    void Process(int length, int lb, int rb, std::span<const int> splits) {
        starts_.clear();
        const int children = static_cast<int>(splits.size()) + 1;
        for (int c = 0; c < children; ++c) {
            const int cl = c == 0 ? lb : splits[static_cast<std::size_t>(c - 1)];
            const int cr = c + 1 < children ? splits[static_cast<std::size_t>(c)] - 1 : rb;
            int excluded = kNone;
            if (OutsideIsOneColour(lb, rb, cl, cr, excluded)) {
                for (int j = cl; j <= cr;) {
                    if (colour_[static_cast<std::size_t>(j)] == excluded) {
                        j = nextDiff_[static_cast<std::size_t>(j)];
                        continue;
                    }
                    Take(j++);
                }
            } else {
                for (int j = cl; j <= cr; ++j)
                    Take(j);
            }
        }
        if (starts_.size() < 2)
            return;  // cannot happen for a node with pairs; kept as a guard
        CloneClass& c = out_.emplace_back();
        c.length = length;
        c.starts.assign(starts_.begin(), starts_.end());
        std::sort(c.starts.begin(), c.starts.end());
    }

private:
    static constexpr int kNone = -2;  // no colour (they run from -1 up)

    bool OneColour(int from, int to) const {
        return from > to || nextDiff_[static_cast<std::size_t>(from)] > to;
    }

    // Whether the ranks of [lb, rb] outside [cl, cr] all have one colour;
    // that colour goes to colour.
    bool OutsideIsOneColour(int lb, int rb, int cl, int cr, int& colour) const {
        const bool left = cl > lb;
        const bool right = cr < rb;
        if (!OneColour(lb, cl - 1) || !OneColour(cr + 1, rb))
            return false;
        const int leftColour = left ? colour_[static_cast<std::size_t>(lb)] : kNone;
        const int rightColour = right ? colour_[static_cast<std::size_t>(cr + 1)] : kNone;
        if (left && right && leftColour != rightColour)
            return false;
        colour = left ? leftColour : rightColour;
        return true;
    }

    void Take(int rank) { starts_.push_back(position_[static_cast<std::size_t>(rank)]); }

    const std::vector<int>& position_;  // by rank: the place in the array
    const std::vector<int>& colour_;
    const std::vector<int>& nextDiff_;
    std::vector<CloneClass>& out_;
    std::vector<int> starts_;
};

// A node of the walk whose last rank is not known yet. Its splits are the
// ones from splitsFrom on in the walk's one list of splits: those of the
// nodes above it on the stack come after them, and leave when those close.
struct Open {
    int lcp;
    int lb;
    std::size_t splitsFrom;
};

}  // namespace

std::vector<CloneClass> FindCloneClasses(std::span<const int> classes, int thresholdLess1) {
    std::vector<CloneClass> result;
    int n = static_cast<int>(classes.size());
    const int less1 = std::max(thresholdLess1, 1);
    // As the scan: two windows of less1 + 1 lines need less1 + 2 lines.
    if (n - 1 <= less1)
        return result;
    const int window = less1 + 1;

    const RepeatIndex index = BuildRepeatIndex(classes, window);
    const std::vector<int>& s = index.classes;
    const std::vector<int>& lcp = index.lcp;
    // From here on n counts the positions of the index, and position holds
    // each rank's place in the whole array.
    n = static_cast<int>(index.kept.size());
    if (n == 0)
        return result;
    std::vector<int> position(static_cast<std::size_t>(n));
    std::vector<int> colour(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int pos = index.kept[static_cast<std::size_t>(index.sa[static_cast<std::size_t>(j)])];
        position[static_cast<std::size_t>(j)] = pos;
        colour[static_cast<std::size_t>(j)] = pos == 0 ? -1 : s[static_cast<std::size_t>(pos - 1)];
    }
    std::vector<int> nextDiff(static_cast<std::size_t>(n));
    for (int j = n - 1; j >= 0; --j) {
        const auto u = static_cast<std::size_t>(j);
        nextDiff[u] = j + 1 == n ? n : colour[u + 1] != colour[u] ? j + 1 : nextDiff[u + 1];
    }

    NodeClasses nodes(position, colour, nextDiff, result);
    std::vector<Open> stack;
    std::vector<int> splits;
    // Walk the LCP array once; values below the window close every node, so
    // each stretch of values >= window is one tree of nodes.
    for (int j = 1; j <= n; ++j) {
        const int cur = j < n ? lcp[static_cast<std::size_t>(j)] : 0;
        const int value = cur >= window ? cur : -1;
        int lb = j - 1;
        while (!stack.empty() && stack.back().lcp > value) {
            const Open node = stack.back();
            stack.pop_back();
            nodes.Process(node.lcp, node.lb, j - 1,
                          std::span<const int>(splits).subspan(node.splitsFrom));
            splits.resize(node.splitsFrom);
            lb = node.lb;
        }
        if (value < 0)
            continue;
        if (stack.empty() || stack.back().lcp < value)
            stack.push_back(Open{value, lb, splits.size()});
        splits.push_back(j);
    }
    return result;
}

}  // namespace twinscope
