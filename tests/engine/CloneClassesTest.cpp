#include "engine/CloneClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ReferenceCloneClasses.h"

namespace twinscope {
namespace {

std::set<std::pair<int, std::vector<int>>> Found(const std::vector<int>& classes,
                                                 int thresholdLess1) {
    std::set<std::pair<int, std::vector<int>>> out;
    for (const CloneClass& c : FindCloneClasses(classes, thresholdLess1)) {
        EXPECT_TRUE(std::is_sorted(c.starts.begin(), c.starts.end()));
        EXPECT_TRUE(out.emplace(c.length, c.starts).second) << "class found twice";
    }
    return out;
}

TEST(CloneClassesTest, OneBlockInManyPlacesIsOneClass) {
    // A 6-line block at four places, each with other lines around it: six
    // pairs, one class of four copies.
    std::vector<int> c(60);
    std::iota(c.begin(), c.end(), 100);
    for (int start : {3, 17, 30, 50})
        std::iota(c.begin() + start, c.begin() + start + 6, 0);
    const auto found = Found(c, 4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(*found.begin(), std::make_pair(6, std::vector<int>{3, 17, 30, 50}));
}

TEST(CloneClassesTest, TwoChildrenAndTwoPrecedingLinesMakeOneClass) {
    // x A B C and y A B D, then x A B D and y A B C: the copies of "A B"
    // after x pair only with those after y across the two endings, so the
    // pairs alone would link them as two groups; they are one block, one
    // class of four copies.
    const std::vector<int> c{10, 1, 2, 3, 11, 1, 2, 4, 10, 1, 2, 4, 11, 1, 2, 3};
    const auto found = Found(c, 1);
    EXPECT_EQ(found, ClassesFromPairs(c, 1));
    EXPECT_EQ(found.count({2, {1, 5, 9, 13}}), 1u);
    const std::vector<int> all{1, 5, 9, 13};
    for (const auto& [length, starts] : found)
        EXPECT_TRUE(length != 2 || starts == all);
}

TEST(CloneClassesTest, NoTwoClassesHoldTheSameRun) {
    // Several 2 x 2 squares of contexts around one block, with more copies
    // in a cell now and then: every run comes out once.
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> c;
        int fresh = 1000;
        const int copies = 4 + static_cast<int>(rng() % 5);
        for (int k = 0; k < copies; ++k) {
            c.push_back(fresh++);
            c.push_back(10 + static_cast<int>(rng() % 2));  // before: x or y
            for (int line = 1; line <= 5; ++line)
                c.push_back(line);
            c.push_back(20 + static_cast<int>(rng() % 2));  // after: C or D
        }
        std::set<std::pair<int, std::vector<int>>> runs;
        for (const CloneClass& k : FindCloneClasses(c, 1)) {
            const auto from = c.begin() + k.starts.front();
            for (const int start : k.starts) {
                ASSERT_TRUE(std::equal(from, from + k.length, c.begin() + start))
                    << "round " << round;
            }
            std::vector<int> run(from, from + k.length);
            ASSERT_TRUE(runs.emplace(k.length, run).second) << "a run twice, round " << round;
        }
        ASSERT_EQ(Found(c, 1), ClassesFromPairs(c, 1)) << "round " << round;
    }
}

TEST(CloneClassesTest, DegenerateArraysAgreeWithThePairs) {
    struct Case {
        const char* name;
        std::vector<int> classes;
        int thresholdLess1;
    };
    std::vector<Case> cases = {
        {"identical lines", std::vector<int>(200, 7), 1},
        {"identical lines, high threshold", std::vector<int>(50, 7), 30},
        {"too short", {1, 1}, 1},
        {"period two", {}, 2},
        {"lowest threshold", std::vector<int>(12, 3), -2147483647 - 1},
    };
    for (int k = 0; k < 120; ++k)
        cases[3].classes.push_back(k % 2);
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.classes, c.thresholdLess1), ClassesFromPairs(c.classes, c.thresholdLess1))
            << c.name;
}

TEST(CloneClassesTest, RandomArraysAgreeWithThePairs) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        const int n = 2 + static_cast<int>(rng() % 70);
        const int alphabet = 1 + static_cast<int>(rng() % 5);
        std::vector<int> c(static_cast<std::size_t>(n));
        for (int& v : c)
            v = static_cast<int>(rng() % static_cast<unsigned>(alphabet));
        // Now and then a planted block, so that long runs occur too.
        if (n > 20 && rng() % 2 == 0) {
            const int length = 3 + static_cast<int>(rng() % 6);
            for (int copy = 0; copy < 3; ++copy) {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(n - length));
                std::iota(c.begin() + at, c.begin() + at + length, 50);
            }
        }
        const int less1 = static_cast<int>(rng() % 4);
        ASSERT_EQ(Found(c, less1), ClassesFromPairs(c, less1)) << "round " << round;
    }
}

}  // namespace
}  // namespace twinscope
