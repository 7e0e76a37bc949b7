#include "engine/internal/MatchScan.h"

#include "engine/EngineJobs.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace twinscope {
namespace {

// Non-empty indicator elements by length.
std::map<int, std::string> Filled(const ScanResult& r) {
    std::map<int, std::string> filled;
    for (std::size_t l = 0; l < r.indicators.size(); ++l) {
        if (!r.indicators[l].empty()) {
            filled[static_cast<int>(l)] = r.indicators[l];
        }
    }
    return filled;
}

// n classes that all differ from each other (and from the small values that
// the cases below copy in).
std::vector<int> Distinct(int n) {
    std::vector<int> c(n);
    for (int k = 0; k < n; ++k) {
        c[k] = 1000 + k;
    }
    return c;
}

std::vector<int> WithBlock(std::vector<int> c, const std::vector<int>& at, int length) {
    for (int start : at) {
        for (int k = 0; k < length; ++k) {
            c[start + k] = k;
        }
    }
    return c;
}

struct EdgeCase {
    const char* name;
    std::vector<int> classes;
    int thresholdLess1;
    std::map<int, std::string> filled;
    int maxMatch;
};

std::vector<EdgeCase> EdgeCases() {
    std::vector<int> twoRuns = Distinct(30);
    // Positions 0..4 equal 10..14, 5 differs, 6..11 equal 16..21: distance 10.
    for (int k = 0; k < 12; ++k) {
        if (k != 5) {
            twoRuns[k + 10] = twoRuns[k];
        }
    }
    std::vector<int> sixSame = Distinct(20);
    for (int k = 0; k < 6; ++k) {
        sixSame[k] = 7;
    }
    return {
        {"RunOfThresholdIsRecorded", WithBlock(Distinct(20), {0, 10}, 5), 4, {{5, "0,10"}}, 5},
        {"RunBelowThresholdIsNot", WithBlock(Distinct(20), {0, 10}, 4), 4, {}, 0},
        {"SixLinesAgain", WithBlock(Distinct(20), {0, 10}, 6), 4, {{6, "0,10"}}, 6},
        {"LaterCopyEndsAtLastLine", WithBlock(Distinct(20), {0, 15}, 5), 4, {{5, "0,15"}}, 5},
        {"ThreeCopiesByDistance",
         WithBlock(Distinct(40), {0, 10, 30}, 5),
         4,
         {{5, "0,10:10,30:0,30"}},
         5},
        {"StretchOfOneLine", sixSame, 4, {{5, "0,1"}}, 5},
        {"TwoRunsOneDistance", twoRuns, 4, {{5, "0,10"}, {6, "6,16"}}, 6},
        {"NothingEqual", Distinct(25), 1, {}, 0},
        {"OneLine", {3}, 1, {}, 0},
        {"NoLines", {}, 1, {}, 0},
        {"ThresholdTwo", {1, 2, 9, 1, 2, 8}, 1, {{2, "0,3"}}, 2},
        {"WholeListRepeatsShifted", {1, 2, 1, 2, 1}, 1, {{3, "0,2"}}, 3},
        // Values need not be small or non-negative.
        {"AnyIntegers", {-5, 2000000000, 7, -5, 2000000000, 7, 1}, 2, {{3, "0,3"}}, 3},
    };
}

TEST(MatchScanTest, EdgeCasesBothScans) {
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        for (const ScanResult& r :
             {ScanDiagonalsPlain(c.classes, c.thresholdLess1),
              ScanDiagonalsFast(c.classes, c.thresholdLess1, HardwareJobs())}) {
            // One indicator per length up to the longest run, none without runs.
            EXPECT_EQ(r.indicators.size(), c.maxMatch == 0 ? 0u : c.maxMatch + 1u);
            EXPECT_EQ(Filled(r), c.filled);
            EXPECT_EQ(r.maxMatch, c.maxMatch);
        }
    }
}

TEST(MatchScanTest, ThresholdBelowTwoCountsAsTwo) {
    const std::vector<int> c = {1, 2, 1, 3, 1, 2, 4, 1};
    const ScanResult two = ScanDiagonalsPlain(c, 1);
    ASSERT_EQ(Filled(two), (std::map<int, std::string>{{2, "0,4"}}));
    for (int less1 : {0, -1, -100}) {
        EXPECT_EQ(ScanDiagonalsPlain(c, less1), two) << less1;
        EXPECT_EQ(ScanDiagonalsFast(c, less1, HardwareJobs()), two) << less1;
    }
}

// No run can be longer than the largest int, so the largest thresholds record
// nothing; the fast scan must not overflow on its way to that answer.
TEST(MatchScanTest, ThresholdAtTheTopOfTheRangeRecordsNothing) {
    const std::vector<int> c = {0, 0, 0, 0, 1, 2, 0, 0, 0, 0};
    for (int less1 : {INT_MAX, INT_MAX - 1, INT_MAX - 2}) {
        SCOPED_TRACE(less1);
        const ScanResult plain = ScanDiagonalsPlain(c, less1);
        EXPECT_EQ(plain.maxMatch, 0);
        EXPECT_TRUE(Filled(plain).empty());
        EXPECT_EQ(ScanDiagonalsFast(c, less1, HardwareJobs()), plain);
    }
}

// n equal lines: diagonal i is one run of n - i lines from position 0.
TEST(MatchScanTest, AllLinesEqual) {
    const int n = 1500;
    const std::vector<int> c(n, 4);
    for (int less1 : {1, 4, 9}) {
        SCOPED_TRACE(less1);
        const ScanResult fast = ScanDiagonalsFast(c, less1, HardwareJobs());
        EXPECT_EQ(fast.maxMatch, n - 1);
        for (int l = 0; l < n; ++l) {
            const std::string expected = l > less1 ? "0," + std::to_string(n - l) : "";
            ASSERT_EQ(fast.indicators[l], expected) << l;
        }
        EXPECT_EQ(fast, ScanDiagonalsPlain(c, less1));
    }
}

TEST(MatchScanTest, PeriodicAndStretchyInputsAgree) {
    struct Shape {
        const char* name;
        std::vector<int> classes;
    };
    std::vector<Shape> shapes;
    for (int period : {2, 3}) {
        std::vector<int> c(2000);
        for (int k = 0; k < 2000; ++k) {
            c[k] = k % period;
        }
        shapes.push_back({period == 2 ? "Period2" : "Period3", c});
    }
    // Long stretches of one line between distinct lines, a period pattern
    // broken in a few places, and stretches of different lengths of one line.
    std::vector<int> stretches;
    for (int block = 0; block < 12; ++block) {
        stretches.insert(stretches.end(), 40 + 17 * block, 0);
        stretches.push_back(100 + block);
    }
    shapes.push_back({"Stretches", stretches});
    std::vector<int> broken(1800);
    for (int k = 0; k < 1800; ++k) {
        broken[k] = k % 3 == 0 ? 0 : 1;
    }
    for (int k : {150, 151, 700, 1299}) {
        broken[k] = 9;
    }
    shapes.push_back({"BrokenPeriod", broken});
    std::vector<int> tail(1000, 5);
    tail.insert(tail.begin(), {1, 2, 3});
    shapes.push_back({"StretchAtEnd", tail});

    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (int less1 : {1, 2, 4, 9}) {
            SCOPED_TRACE(less1);
            const ScanResult plain = ScanDiagonalsPlain(shape.classes, less1);
            EXPECT_GT(plain.maxMatch, 0);
            EXPECT_EQ(ScanDiagonalsFast(shape.classes, less1, HardwareJobs()), plain);
        }
    }
}

// Random lists of several kinds, with small alphabets so that runs are
// common; the fast scan must give the plain scan's result byte for byte.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::vector<int> Noise(int n, int alphabet) {
        std::vector<int> c(n);
        for (int& v : c) {
            v = Uniform(0, alphabet - 1);
        }
        return c;
    }

    // Mostly distinct lines with copies of earlier blocks, frequent common
    // lines and some stretches of one line: what real code looks like.
    std::vector<int> Code(int n) {
        std::vector<int> c;
        int fresh = 10;
        while (static_cast<int>(c.size()) < n) {
            const int pick = Uniform(0, 99);
            if (pick < 10 && c.size() > 10) {
                const int length = Uniform(2, 30);
                const int from = Uniform(0, static_cast<int>(c.size()) - 1);
                for (int k = 0; k < length && from + k < static_cast<int>(c.size()); ++k) {
                    c.push_back(Uniform(0, 19) == 0 ? Uniform(0, 3) : c[from + k]);
                }
            } else if (pick < 35) {
                c.push_back(Uniform(0, 3));
            } else if (pick < 37) {
                c.insert(c.end(), Uniform(2, 25), Uniform(0, 3));
            } else {
                c.push_back(fresh++);
            }
        }
        c.resize(n);
        return c;
    }

private:
    std::mt19937 rng_;
};

TEST(MatchScanTest, FastEqualsPlainOnRandomLists) {
    int withRuns = 0;
    int cases = 0;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        Generator g(seed);
        // Mostly short lists (the edge cases of small lengths); every tenth a
        // long one.
        const int n = seed % 10 == 0 ? g.Uniform(1000, 3000) : g.Uniform(0, 160);
        const int less1 = g.Uniform(1, 9);
        std::vector<int> classes;
        switch (seed % 3) {
            case 0:
                classes = g.Noise(n, g.Uniform(1, 3));
                break;
            case 1:
                classes = g.Noise(n, g.Uniform(2, 5));
                break;
            default:
                classes = g.Code(n);
                break;
        }
        const ScanResult plain = ScanDiagonalsPlain(classes, less1);
        const ScanResult fast = ScanDiagonalsFast(classes, less1, HardwareJobs());
        ++cases;
        if (plain.maxMatch > 0) {
            ++withRuns;
        }
        ASSERT_EQ(fast.maxMatch, plain.maxMatch) << "seed " << seed << " n " << n;
        ASSERT_EQ(fast.indicators.size(), plain.indicators.size()) << "seed " << seed;
        for (std::size_t l = 0; l < plain.indicators.size(); ++l) {
            ASSERT_EQ(fast.indicators[l], plain.indicators[l])
                << "seed " << seed << " n " << n << " threshold-1 " << less1 << " length " << l;
        }
    }
    // The generators must actually produce runs, or the comparison proves little.
    EXPECT_GT(withRuns, cases / 2);
}

TEST(MatchScanTest, FastOnSeveralThreadsEqualsPlain) {
    // Long enough for the fast scan to split its groups over threads (32,768
    // suffix positions a piece at least), with a stretch of one repeated line
    // of the highest class: its group fills the last ranks, across the first
    // piece boundary, which must not cut it.
    Generator g(77);
    std::vector<int> classes = g.Code(20000);
    const int highest = *std::max_element(classes.begin(), classes.end()) + 1;
    classes.resize(40000, highest);
    const ScanResult plain = ScanDiagonalsPlain(classes, 4);
    for (const int jobs : {1, 8})
        EXPECT_TRUE(ScanDiagonalsFast(classes, 4, jobs) == plain) << jobs;
    EXPECT_GT(plain.maxMatch, 2000);

    // 2,100 copies of one block, each after a line of its own: one group of
    // 2,100 members that pair with each other, more than one thread's share.
    std::vector<int> copies;
    for (int k = 0; k < 2100; ++k) {
        copies.push_back(1000 + k);
        for (int line = 0; line < 6; ++line)
            copies.push_back(line);
    }
    const ScanResult plainCopies = ScanDiagonalsPlain(copies, 4);
    EXPECT_TRUE(ScanDiagonalsFast(copies, 4, 8) == plainCopies);
    EXPECT_EQ(plainCopies.maxMatch, 6);
}

}  // namespace
}  // namespace twinscope

namespace twinscope {
namespace {

TEST(MatchScanLimit, TooManyRunsAreRefusedBeforeTheyAreMade) {
    // One 3-line block in 11,000 places: 60,494,500 pairs, more than can be
    // listed. The scan refuses at once instead of running out of memory.
    std::vector<int> classes;
    for (int copy = 0; copy < 11000; ++copy) {
        classes.push_back(100 + copy);
        classes.insert(classes.end(), {0, 1, 2});
    }
    try {
        ScanDiagonalsFast(classes, 2, HardwareJobs());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The match list would hold 60494500 lines, more than the 50000000 that can be "
                  "listed; raise the threshold");
    }
}

}  // namespace
}  // namespace twinscope
