// A check of a diagonal scan's result in time near linear in the classes (a
// sort of them) plus the result, for inputs where the plain quadratic scan
// would be too slow:
//
// - every recorded pair (a, b) under length L is a run of exactly L equal
//   classes that neither end can extend, L at least the threshold, and each
//   list is ordered by distance, then a, without repeats;
// - no run is missing: the runs are counted without listing them. Positions
//   whose next `threshold` classes agree form a group, and two members of
//   one group start a run exactly when the classes before them differ (or
//   one of them is position 0), so a group of g members, split by the class
//   before them into subgroups of s1, s2, ..., holds C(g,2) - sum C(si,2) run
//   starts. Valid, distinct and as many as counted means all of them.
//
// Runs of classes are compared by polynomial hashes modulo 2^61 - 1, with
// both ends of every run also compared directly.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/internal/MatchScan.h"
#include "fuzz/FuzzCheck.h"

namespace twinscope::fuzz {

// Hashes of every stretch of an array of classes, in O(1) each.
class RunHashes {
public:
    explicit RunHashes(std::span<const int> classes)
        : prefix_(classes.size() + 1, 0), power_(classes.size() + 1, 1) {
        for (std::size_t i = 0; i < classes.size(); ++i) {
            prefix_[i + 1] = Add(Mul(prefix_[i], kBase), ValueOf(classes[i]));
            power_[i + 1] = Mul(power_[i], kBase);
        }
    }

    // The hash of classes[from .. from + length).
    std::uint64_t Of(std::size_t from, std::size_t length) const {
        const std::uint64_t whole = prefix_[from + length];
        const std::uint64_t head = Mul(prefix_[from], power_[length]);
        return Add(whole, kMod - head);
    }

private:
    static constexpr std::uint64_t kMod = (std::uint64_t{1} << 61) - 1;
    static constexpr std::uint64_t kBase = 0x1d2c3b4a5968778ULL % kMod;

    // Every int to a distinct value in 1 .. 2^32, below the modulus.
    static std::uint64_t ValueOf(int c) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(c) + 0x80000001LL);
    }
    static std::uint64_t Add(std::uint64_t x, std::uint64_t y) {
        const std::uint64_t s = x + y;
        return s >= kMod ? s - kMod : s;
    }
    static std::uint64_t Mul(std::uint64_t x, std::uint64_t y) {
        __extension__ using Wide = unsigned __int128;
        const Wide p = static_cast<Wide>(x) * y;
        const std::uint64_t folded =
            static_cast<std::uint64_t>(p & kMod) + static_cast<std::uint64_t>(p >> 61);
        return folded >= kMod ? folded - kMod : folded;
    }

    std::vector<std::uint64_t> prefix_;
    std::vector<std::uint64_t> power_;
};

struct ScanPair {
    int a = 0;
    int b = 0;
    int length = 0;
};

// The pairs of a scan's indicators, in the order written; checks the format.
inline std::vector<ScanPair> PairsOf(const ScanResult& scan) {
    std::vector<ScanPair> pairs;
    for (std::size_t length = 0; length < scan.indicators.size(); ++length) {
        const std::string& text = scan.indicators[length];
        const char* p = text.data();
        const char* end = p + text.size();
        while (!text.empty()) {
            ScanPair pair{0, 0, static_cast<int>(length)};
            const auto [afterA, errA] = std::from_chars(p, end, pair.a);
            Check(errA == std::errc() && afterA < end && *afterA == ',',
                  "scan indicator: no \"a,\" where a pair begins");
            const auto [afterB, errB] = std::from_chars(afterA + 1, end, pair.b);
            Check(errB == std::errc(), "scan indicator: no number after the comma");
            pairs.push_back(pair);
            if (afterB == end)
                break;
            Check(*afterB == ':' && afterB + 1 < end, "scan indicator: no ':' between pairs");
            p = afterB + 1;
        }
    }
    return pairs;
}

// How many runs the scan of these classes records, without listing them.
inline long long CountRuns(std::span<const int> classes, int thresholdLess1,
                           const RunHashes& hashes) {
    const long long threshold = std::max(thresholdLess1, 1) + 1LL;
    if (threshold > static_cast<long long>(classes.size()))
        return 0;
    const auto window = static_cast<std::size_t>(threshold);
    // Per position: its window's hash and the class before it, sorted, so
    // that groups and their subgroups are stretches.
    constexpr long long kNoLine = std::numeric_limits<long long>::min();
    std::vector<std::pair<std::uint64_t, long long>> keys;
    for (std::size_t p = 0; p + window <= classes.size(); ++p)
        keys.emplace_back(hashes.Of(p, window),
                          p == 0 ? kNoLine : static_cast<long long>(classes[p - 1]));
    std::sort(keys.begin(), keys.end());
    auto pairsIn = [](long long members) { return members * (members - 1) / 2; };
    long long runs = 0;
    for (std::size_t from = 0; from < keys.size();) {
        std::size_t to = from;
        while (to < keys.size() && keys[to].first == keys[from].first)
            ++to;
        runs += pairsIn(static_cast<long long>(to - from));
        for (std::size_t sub = from; sub < to;) {
            std::size_t subEnd = sub;
            while (subEnd < to && keys[subEnd] == keys[sub])
                ++subEnd;
            runs -= pairsIn(static_cast<long long>(subEnd - sub));
            sub = subEnd;
        }
        from = to;
    }
    return runs;
}

// Fails unless scan is exactly what the plain scan gives for these classes
// and thresholdLess1 (below 1 counts as 1, as in both scans).
inline void CheckScanResult(std::span<const int> classes, int thresholdLess1,
                            const ScanResult& scan, const RunHashes& hashes) {
    const int n = static_cast<int>(classes.size());
    const long long threshold = std::max(thresholdLess1, 1) + 1LL;
    auto cls = [&](int i) { return classes[static_cast<std::size_t>(i)]; };

    const std::vector<ScanPair> pairs = PairsOf(scan);
    int maxMatch = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto [a, b, length] = pairs[k];
        Check(length >= threshold, "scan: a run shorter than the threshold");
        Check(0 <= a && a < b && b <= n - length, "scan: a pair outside the classes");
        Check(cls(a) == cls(b) && cls(a + length - 1) == cls(b + length - 1) &&
                  hashes.Of(static_cast<std::size_t>(a), static_cast<std::size_t>(length)) ==
                      hashes.Of(static_cast<std::size_t>(b), static_cast<std::size_t>(length)),
              "scan: a recorded run whose classes differ");
        Check(a == 0 || cls(a - 1) != cls(b - 1), "scan: a run that extends backwards");
        Check(b + length == n || cls(a + length) != cls(b + length),
              "scan: a run that extends forwards");
        if (k > 0 && pairs[k - 1].length == length) {
            const ScanPair& prev = pairs[k - 1];
            Check(std::pair(prev.b - prev.a, prev.a) < std::pair(b - a, a),
                  "scan: pairs not ordered by distance, then first line");
        }
        maxMatch = std::max(maxMatch, length);
    }
    Check(scan.maxMatch == maxMatch, "scan: maxMatch is not the longest run");
    Check(scan.indicators.size() == (maxMatch == 0 ? 0 : static_cast<std::size_t>(maxMatch) + 1),
          "scan: not one indicator per run length up to the longest");

    const long long counted = CountRuns(classes, thresholdLess1, hashes);
    Check(static_cast<long long>(pairs.size()) == counted,
          "scan: the number of runs differs from the count of run starts");
}

}  // namespace twinscope::fuzz
