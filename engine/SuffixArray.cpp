#include "engine/internal/SuffixArray.h"

#include <algorithm>
#include <cstddef>

namespace twinscope {

int DenseClasses(std::span<const int> classes, std::vector<int>& dense) {
    const std::size_t n = classes.size();
    dense.assign(classes.begin(), classes.end());
    const auto [minIt, maxIt] = std::minmax_element(dense.begin(), dense.end());
    const long long lo = *minIt;
    const long long span = static_cast<long long>(*maxIt) - lo + 1;
    if (span <= static_cast<long long>(2 * n + 16)) {
        // Small value range (the usual case: BuildLineClasses numbers from 0
        // without gaps): one counting pass.
        std::vector<int> map(static_cast<std::size_t>(span), -1);
        for (int v : dense) {
            map[static_cast<std::size_t>(v - lo)] = 0;
        }
        int next = 0;
        for (int& m : map) {
            if (m == 0) {
                m = next++;
            }
        }
        for (int& v : dense) {
            v = map[static_cast<std::size_t>(v - lo)];
        }
        return next;
    }
    std::vector<int> values(dense);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (int& v : dense) {
        v = static_cast<int>(std::lower_bound(values.begin(), values.end(), v) - values.begin());
    }
    return static_cast<int>(values.size());
}

namespace {

// SA-IS (induced sorting): a suffix is S-type when it is smaller than the
// suffix after it, L-type when larger; an LMS position is an S-type one after
// an L-type one. Sorting the LMS suffixes is enough to place all others, and
// sorting them reduces to a suffix array of a string at most half as long.
// An empty suffix after the end, smaller than all, is implied throughout.
class InducedSorter {
public:
    InducedSorter(std::span<const int> s, int alphabet) : s_(s) {
        const std::size_t n = s.size();
        isS_.assign(n, 0);
        for (std::size_t i = n - 1; i-- > 0;) {
            isS_[i] = s[i] < s[i + 1] || (s[i] == s[i + 1] && isS_[i + 1] != 0);
        }
        count_.assign(static_cast<std::size_t>(alphabet), 0);
        for (int v : s) {
            ++count_[static_cast<std::size_t>(v)];
        }
    }

    void Sort(std::vector<int>& sa) {
        const int n = static_cast<int>(s_.size());
        std::vector<int> lms;
        for (int i = 1; i < n; ++i) {
            if (IsLms(i)) {
                lms.push_back(i);
            }
        }
        // Once with the LMS positions in text order: that sorts their
        // substrings up to the next LMS position, not yet their suffixes.
        Induce(lms, sa);

        // Name each LMS substring by its rank among the distinct ones. LMS
        // positions lie at least two apart, so half a position is a unique slot.
        std::vector<int> endOf(static_cast<std::size_t>(n / 2 + 1));
        for (std::size_t k = 0; k < lms.size(); ++k) {
            endOf[Half(lms[k])] = k + 1 < lms.size() ? lms[k + 1] : n;
        }
        std::vector<int> nameOf(endOf.size());
        int names = 0;
        int previous = -1;
        std::vector<int> sortedLms;
        sortedLms.reserve(lms.size());
        for (int p : sa) {
            if (p > 0 && IsLms(p)) {
                if (previous < 0 || !SameLmsSubstring(previous, p, endOf)) {
                    ++names;
                }
                nameOf[Half(p)] = names - 1;
                previous = p;
                sortedLms.push_back(p);
            }
        }

        if (names < static_cast<int>(lms.size())) {
            // Equal substrings remain: their order follows from the suffix
            // array of the names in text order.
            std::vector<int> reduced(lms.size());
            for (std::size_t k = 0; k < lms.size(); ++k) {
                reduced[k] = nameOf[Half(lms[k])];
            }
            std::vector<int> reducedSa;
            InducedSorter(reduced, names).Sort(reducedSa);
            for (std::size_t k = 0; k < lms.size(); ++k) {
                sortedLms[k] = lms[static_cast<std::size_t>(reducedSa[k])];
            }
        }
        Induce(sortedLms, sa);
    }

private:
    static std::size_t Half(int p) { return static_cast<std::size_t>(p / 2); }

    bool IsLms(int i) const {
        return i > 0 && isS_[static_cast<std::size_t>(i)] != 0 &&
               isS_[static_cast<std::size_t>(i) - 1] == 0;
    }

    // The substrings from a and b up to and including the next LMS position
    // are equal. The last one reaches the implied end and equals no other.
    bool SameLmsSubstring(int a, int b, const std::vector<int>& endOf) const {
        const int n = static_cast<int>(s_.size());
        const int endA = endOf[Half(a)];
        const int endB = endOf[Half(b)];
        if (endA == n || endB == n || endA - a != endB - b) {
            return false;
        }
        return std::equal(s_.begin() + a, s_.begin() + endA + 1, s_.begin() + b);
    }

    // Bucket c spans [starts[c], starts[c] + count[c]) of the suffix array.
    void BucketStarts(std::vector<int>& bucket) const {
        bucket.resize(count_.size());
        int sum = 0;
        for (std::size_t c = 0; c < count_.size(); ++c) {
            bucket[c] = sum;
            sum += count_[c];
        }
    }
    void BucketEnds(std::vector<int>& bucket) const {
        bucket.resize(count_.size());
        int sum = 0;
        for (std::size_t c = 0; c < count_.size(); ++c) {
            sum += count_[c];
            bucket[c] = sum;
        }
    }

    // Places the LMS positions, in the given order, at the ends of their
    // buckets, then the L-type suffixes from left to right and the S-type ones
    // from right to left, each induced by the suffix one position later.
    void Induce(const std::vector<int>& lms, std::vector<int>& sa) const {
        const int n = static_cast<int>(s_.size());
        auto at = [this](int i) {
            return static_cast<std::size_t>(s_[static_cast<std::size_t>(i)]);
        };
        sa.assign(static_cast<std::size_t>(n), -1);
        std::vector<int> bucket;
        BucketEnds(bucket);
        for (std::size_t k = lms.size(); k-- > 0;) {
            sa[static_cast<std::size_t>(--bucket[at(lms[k])])] = lms[k];
        }
        BucketStarts(bucket);
        // The implied empty suffix comes first and induces the last position.
        sa[static_cast<std::size_t>(bucket[at(n - 1)]++)] = n - 1;
        for (int i = 0; i < n; ++i) {
            const int j = sa[static_cast<std::size_t>(i)] - 1;
            if (j >= 0 && isS_[static_cast<std::size_t>(j)] == 0) {
                sa[static_cast<std::size_t>(bucket[at(j)]++)] = j;
            }
        }
        BucketEnds(bucket);
        for (int i = n; i-- > 0;) {
            const int j = sa[static_cast<std::size_t>(i)] - 1;
            if (j >= 0 && isS_[static_cast<std::size_t>(j)] != 0) {
                sa[static_cast<std::size_t>(--bucket[at(j)])] = j;
            }
        }
    }

    std::span<const int> s_;
    std::vector<unsigned char> isS_;
    std::vector<int> count_;
};

}  // namespace

// Linear time and memory: O(n + alphabet) per level, each level at most half
// as long as the one before.
void BuildSuffixArray(const std::vector<int>& s, int alphabet, std::vector<int>& sa,
                      std::vector<int>& rank) {
    const std::size_t n = s.size();
    if (n == 0) {
        sa.clear();
        rank.clear();
        return;
    }
    InducedSorter(s, alphabet).Sort(sa);
    rank.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        rank[static_cast<std::size_t>(sa[j])] = static_cast<int>(j);
    }
}

void BuildSuffixArrayByDoubling(const std::vector<int>& s, int alphabet, std::vector<int>& sa,
                                std::vector<int>& rank) {
    const int n = static_cast<int>(s.size());
    sa.assign(n, 0);
    rank.assign(s.begin(), s.end());
    std::vector<int> count(static_cast<std::size_t>(std::max(alphabet, n)) + 1, 0);
    std::vector<int> bySecond(n);
    std::vector<int> next(n);

    for (int v : s) {
        ++count[v];
    }
    for (int v = 1; v < alphabet; ++v) {
        count[v] += count[v - 1];
    }
    for (int i = n - 1; i >= 0; --i) {
        sa[--count[s[i]]] = i;
    }
    int ranks = alphabet;

    for (int k = 1; ranks < n; k *= 2) {
        // Order by the rank of the second half: suffixes without one (shorter
        // than k + 1) come first, then the others in the order of sa.
        int p = 0;
        for (int i = std::max(n - k, 0); i < n; ++i) {
            bySecond[p++] = i;
        }
        for (int j = 0; j < n; ++j) {
            if (sa[j] >= k) {
                bySecond[p++] = sa[j] - k;
            }
        }
        // Stable counting sort by the rank of the first half.
        std::fill(count.begin(), count.begin() + ranks, 0);
        for (int i = 0; i < n; ++i) {
            ++count[rank[i]];
        }
        for (int r = 1; r < ranks; ++r) {
            count[r] += count[r - 1];
        }
        for (int j = n - 1; j >= 0; --j) {
            const int i = bySecond[j];
            sa[--count[rank[i]]] = i;
        }
        auto second = [&](int i) { return i + k < n ? rank[i + k] : -1; };
        next[sa[0]] = 0;
        for (int j = 1; j < n; ++j) {
            const int a = sa[j - 1];
            const int b = sa[j];
            const bool same = rank[a] == rank[b] && second(a) == second(b);
            next[b] = next[a] + (same ? 0 : 1);
        }
        rank.swap(next);
        ranks = rank[sa[n - 1]] + 1;
    }
    for (int j = 0; j < n; ++j) {
        rank[sa[j]] = j;
    }
}

// lcp[j]: the length of the common prefix of the suffixes sa[j - 1] and sa[j]
// (lcp[0] = 0). Kasai's method, linear.
std::vector<int> BuildLcp(const std::vector<int>& s, const std::vector<int>& sa,
                          const std::vector<int>& rank) {
    const int n = static_cast<int>(s.size());
    std::vector<int> lcp(n, 0);
    int h = 0;
    for (int i = 0; i < n; ++i) {
        if (rank[i] == 0) {
            h = 0;
            continue;
        }
        const int j = sa[rank[i] - 1];
        while (i + h < n && j + h < n && s[i + h] == s[j + h]) {
            ++h;
        }
        lcp[rank[i]] = h;
        if (h > 0) {
            --h;
        }
    }
    return lcp;
}

RepeatIndex BuildRepeatIndex(std::span<const int> classes, int window) {
    RepeatIndex index;
    std::vector<int>& s = index.classes;
    const int alphabet = DenseClasses(classes, s);
    const int lineCount = static_cast<int>(s.size());

    std::vector<int>& kept = index.kept;
    {
        std::vector<int> occurrences(static_cast<std::size_t>(alphabet), 0);
        for (const int v : s) {
            ++occurrences[static_cast<std::size_t>(v)];
        }
        auto repeated = [&](int i) { return occurrences[static_cast<std::size_t>(s[i])] > 1; };
        for (int i = 0; i < lineCount;) {
            int j = i;
            while (j < lineCount && repeated(j)) {
                ++j;
            }
            if (j - i >= window) {
                for (int k = i; k < j; ++k) {
                    kept.push_back(k);
                }
                if (j < lineCount) {
                    kept.push_back(j);
                }
            }
            i = j + 1;
        }
    }
    const int m = static_cast<int>(kept.size());
    if (m == 0) {
        return index;
    }
    std::vector<int> reduced;
    int reducedAlphabet = 0;
    {
        std::vector<int> values(static_cast<std::size_t>(m));
        for (int k = 0; k < m; ++k) {
            values[static_cast<std::size_t>(k)] = s[kept[static_cast<std::size_t>(k)]];
        }
        reducedAlphabet = DenseClasses(values, reduced);
    }
    BuildSuffixArray(reduced, reducedAlphabet, index.sa, index.rank);
    index.lcp = BuildLcp(reduced, index.sa, index.rank);
    return index;
}

}  // namespace twinscope
