// Fuzz target for the diagonal scan alone: the production scan against the
// plain one on short arrays and against the linear check of ScanCheck.h on
// all, and the clone classes against the pairs, on class arrays straight
// from the bytes, free of what translation and line classing would let
// through. The classes need not be numbered 0, 1, 2, ... here; both scans
// accept any integers.
//
//   byte 0   threshold - 1: mostly 1 to 8; also 0 and negative values, and
//            the ends of the int range (both scans take any int)
//   byte 1   how the rest becomes classes:
//              0: each byte modulo a small alphabet (long runs, many repeats)
//              1: each byte as it is
//              2: 32-bit little-endian words (sparse and negative values)
//            and with its top bit set the scan runs on three threads (the
//            result must not change), else on one: starting threads would
//            cost more than most inputs' scans

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "engine/CloneClasses.h"
#include "engine/internal/MatchScan.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScanCheck.h"
#include "tests/support/ReferenceCloneClasses.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// Beyond this many classes the plain scan, which is quadratic, is left out
// (under the fuzzer's instrumentation it would cost milliseconds a run).
constexpr std::size_t kMaxPlainClasses = 128;
constexpr std::size_t kMaxClasses = 4096;
// The scan's result can be quadratic in the classes (a small alphabet at
// threshold 2 gives about n^2/8 runs), and so is the cost of the scan and of
// every check of it. An input with more runs is scanned as its first half,
// quarter, ... down to one that gives no more: what those runs would cost is
// the size of the result, not new paths. (Below 4096 runs the scan sorts
// them by comparison, and a few hundred take every path of that sort; the
// fuzzer's corpus drifts towards inputs at the cap, which at 2000 made the
// runs most of the cost of an execution.)
constexpr long long kMaxRuns = 256;

std::vector<int> Classes(const std::uint8_t* data, std::size_t size, std::uint8_t how) {
    std::vector<int> classes;
    switch (how % 3) {
        case 0: {
            const int alphabet = 1 + (how / 3) % 8;
            for (std::size_t i = 0; i < size && classes.size() < kMaxClasses; ++i)
                classes.push_back(data[i] % alphabet);
            break;
        }
        case 1:
            for (std::size_t i = 0; i < size && classes.size() < kMaxClasses; ++i)
                classes.push_back(data[i]);
            break;
        default:
            for (std::size_t i = 0; i + 4 <= size && classes.size() < kMaxClasses; i += 4) {
                std::uint32_t word = 0;
                for (int b = 3; b >= 0; --b)
                    word = (word << 8) | data[i + static_cast<std::size_t>(b)];
                int value = 0;
                std::memcpy(&value, &word, sizeof value);
                classes.push_back(value);
            }
            break;
    }
    return classes;
}

int ThresholdLess1(std::uint8_t b) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    if (b < 224)
        return 1 + b % 8;
    if (b < 240)
        return b - 236;  // -12 to 3
    if (b < 248)
        return kMax - (247 - b);
    return kMin + (b - 248);
}

// ClassesFromPairs over a checked scan result, the blocks told apart by
// their hashes: linear in the pairs where comparing the blocks is not.
std::set<std::pair<int, std::vector<int>>> ClassesOfPairs(const twinscope::fuzz::RunHashes& hashes,
                                                          const ScanResult& scan) {
    std::map<std::pair<int, std::uint64_t>, std::set<int>> byBlock;
    for (const auto& [a, b, length] : twinscope::fuzz::PairsOf(scan)) {
        const auto block = hashes.Of(static_cast<std::size_t>(a), static_cast<std::size_t>(length));
        auto& starts = byBlock[{length, block}];
        starts.insert(a);
        starts.insert(b);
    }
    std::set<std::pair<int, std::vector<int>>> out;
    for (const auto& [block, starts] : byBlock)
        out.emplace(block.first, std::vector<int>(starts.begin(), starts.end()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int thresholdLess1 = ThresholdLess1(data[0]);
    std::vector<int> classes = Classes(data + 2, size - 2, data[1]);
    // The hashes of the whole array serve every prefix of it.
    const twinscope::fuzz::RunHashes hashes(classes);
    while (twinscope::fuzz::CountRuns(classes, thresholdLess1, hashes) > kMaxRuns)
        classes.resize(classes.size() / 2);
    const std::span<const int> span(classes.data(), classes.size());
    const int jobs = (data[1] & 0x80) != 0 ? 3 : 1;
    const ScanResult fast = ScanDiagonalsFast(span, thresholdLess1, jobs);
    // On short arrays the check is held to the plain scan too, so that a
    // fault in the check shows as well.
    if (classes.size() <= kMaxPlainClasses)
        Check(ScanDiagonalsPlain(span, thresholdLess1) == fast,
              "ScanDiagonalsFast differs from ScanDiagonalsPlain");
    twinscope::fuzz::CheckScanResult(span, thresholdLess1, fast, hashes);

    // The clone classes are the copies of the scan's pairs, one class per block.
    std::set<std::pair<int, std::vector<int>>> found;
    for (const CloneClass& c : FindCloneClasses(span, thresholdLess1))
        Check(found.emplace(c.length, c.starts).second, "FindCloneClasses: a class twice");
    if (classes.size() <= kMaxPlainClasses) {
        Check(found == ClassesFromPairs(classes, thresholdLess1),
              "FindCloneClasses differs from the scan's pairs grouped by block");
    } else {
        Check(found == ClassesOfPairs(hashes, fast),
              "FindCloneClasses differs from the scan's pairs grouped by block");
    }
    return 0;
}
