// The clone classes by their definition, for tests and fuzz targets: every
// copy (a, L) of a pair (a, b, L) that the plain scan records, grouped by its
// run of line classes, classes[a .. a + L), as (length, ascending starts).
#pragma once

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/internal/MatchScan.h"

namespace twinscope {

inline std::set<std::pair<int, std::vector<int>>> ClassesFromPairs(const std::vector<int>& classes,
                                                                   int thresholdLess1) {
    const ScanResult scan = ScanDiagonalsPlain(classes, thresholdLess1);
    std::map<std::vector<int>, std::set<int>> byRun;  // the copy's line classes -> starts
    auto add = [&](int start, int length) {
        const auto from = classes.begin() + start;
        byRun[std::vector<int>(from, from + length)].insert(start);
    };
    for (std::size_t length = 0; length < scan.indicators.size(); ++length) {
        const std::string& text = scan.indicators[length];
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            int a = 0;
            int b = 0;
            p = std::from_chars(p, end, a).ptr + 1;
            p = std::from_chars(p, end, b).ptr + 1;
            add(a, static_cast<int>(length));
            add(b, static_cast<int>(length));
        }
    }
    std::set<std::pair<int, std::vector<int>>> out;
    for (const auto& [run, starts] : byRun)
        out.emplace(static_cast<int>(run.size()), std::vector<int>(starts.begin(), starts.end()));
    return out;
}

}  // namespace twinscope
