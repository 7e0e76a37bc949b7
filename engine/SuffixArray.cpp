#include "SuffixArray.h"

#include <algorithm>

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

// Suffix array by prefix doubling with counting sorts: O(n log r) for r the
// longest repeat (at most log n rounds), linear memory. On return rank is the
// inverse of sa.
void BuildSuffixArray(const std::vector<int>& s, int alphabet, std::vector<int>& sa,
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

}  // namespace twinscope
