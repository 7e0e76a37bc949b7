// The template part of core/ShapeRepeats.h.
#pragma once

#include <algorithm>
#include <tuple>
#include <vector>

namespace twinscope {

template <typename Equal>
std::vector<RepeatMark> FindRepeatMarks(std::span<const std::uint64_t> hashes, Equal equal) {
    const std::size_t n = hashes.size();
    struct Region {
        std::size_t start;
        std::size_t length;
        std::size_t period;
    };
    std::vector<Region> regions;
    const auto same = [&](std::size_t a, std::size_t b) {
        return hashes[a] == hashes[b] && equal(a, b);
    };
    for (std::size_t p = 1; p <= static_cast<std::size_t>(kMaxRepeatPeriod); ++p) {
        for (std::size_t i = 0; i + p < n;) {
            if (!same(i, i + p)) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j + p < n && same(j, j + p))
                ++j;
            // Lines i .. j + p - 1: each from i + p on repeats the one p before.
            if (j - i >= p + 1)
                regions.push_back({i, j - i + p, p});
            i = j;
        }
    }
    // From the first line on, so that where a region begins depends on the
    // lines before it only: the region that begins first, the longest of
    // those, of equal ones the shortest period; what it leaves of a region
    // that began within it counts from its end.
    std::sort(regions.begin(), regions.end(), [](const Region& x, const Region& y) {
        return std::tie(x.start, y.length, x.period) < std::tie(y.start, x.length, y.period);
    });
    std::vector<RepeatMark> marks;
    std::size_t taken = 0;  // lines before this one are in a region taken, or in none
    for (const Region& r : regions) {
        const std::size_t start = std::max(r.start, taken);
        if (r.start + r.length < start + 2 * r.period + 1)
            continue;
        const std::size_t length = r.start + r.length - start;
        taken = start + length;
        for (std::size_t k = 0; k * r.period < length; ++k)
            marks.push_back({start + k * r.period, k});
    }
    return marks;
}

}  // namespace twinscope
