// Fuzz target for the diagonal scan alone: the production scan against the
// plain one, and the clone classes against the pairs, on class arrays
// straight from the bytes, free of what
// translation and line classing would let through. The classes need not be
// numbered 0, 1, 2, ... here; both scans accept any integers.
//
//   byte 0   threshold - 1: mostly 1 to 8; also 0 and negative values, and
//            the ends of the int range (both scans take any int)
//   byte 1   how the rest becomes classes:
//              0: each byte modulo a small alphabet (long runs, many repeats)
//              1: each byte as it is
//              2: 32-bit little-endian words (sparse and negative values)

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "engine/CloneClasses.h"
#include "engine/EngineJobs.h"
#include "engine/internal/MatchScan.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/ReferenceCloneClasses.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// The plain scan is quadratic.
constexpr std::size_t kMaxClasses = 3000;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int thresholdLess1 = ThresholdLess1(data[0]);
    const std::vector<int> classes = Classes(data + 2, size - 2, data[1]);
    const std::span<const int> span(classes.data(), classes.size());
    const ScanResult plain = ScanDiagonalsPlain(span, thresholdLess1);
    const ScanResult fast = ScanDiagonalsFast(span, thresholdLess1, HardwareJobs());
    Check(plain.indicators.size() == classes.size(), "plain scan: one indicator per class");
    Check(plain == fast, "ScanDiagonalsFast differs from ScanDiagonalsPlain");

    // The clone classes are the copies of the plain scan's pairs, one class per block.
    std::set<std::pair<int, std::vector<int>>> found;
    for (const CloneClass& c : FindCloneClasses(span, thresholdLess1))
        Check(found.emplace(c.length, c.starts).second, "FindCloneClasses: a class twice");
    Check(found == ClassesFromPairs(classes, thresholdLess1),
          "FindCloneClasses differs from the scan's pairs grouped by block");
    return 0;
}
