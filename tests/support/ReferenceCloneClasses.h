// The clone classes by their definition, for tests and fuzz targets: every
// pair that the plain scan records joins its two copies (a, L) and (b, L);
// the components are the classes, as (length, ascending starts).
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
    std::map<std::pair<int, int>, std::pair<int, int>> parent;  // (length, start)
    auto find = [&](std::pair<int, int> x) {
        while (parent.at(x) != x)
            x = parent.at(x) = parent.at(parent.at(x));
        return x;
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
            const auto x = std::make_pair(static_cast<int>(length), a);
            const auto y = std::make_pair(static_cast<int>(length), b);
            parent.try_emplace(x, x);
            parent.try_emplace(y, y);
            parent[find(x)] = find(y);
        }
    }
    std::map<std::pair<int, int>, std::vector<int>> groups;
    for (const auto& [node, up] : parent)
        groups[find(node)].push_back(node.second);
    std::set<std::pair<int, std::vector<int>>> out;
    for (auto& [root, starts] : groups) {
        std::sort(starts.begin(), starts.end());
        out.emplace(root.first, starts);
    }
    return out;
}

}  // namespace twinscope
