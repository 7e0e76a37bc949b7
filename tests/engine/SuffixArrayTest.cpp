/*
 * Runs two suffix array builders on the same input and requires equal suffix and rank arrays, so
 * prefix doubling serves as the reference for the linear construction. Every input goes through
 * one helper, which first maps the values to dense classes. One test feeds it fixed extreme
 * shapes, the other seeded random arrays over alphabets of 1 to 5000 values.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/internal/SuffixArray.h"

namespace twinscope {
namespace {

// The linear construction must give exactly the arrays of prefix doubling.
void ExpectSameAsDoubling(const std::vector<int>& s, const std::string& name) {
    std::vector<int> dense;
    // An empty input skips DenseClasses, so both builders get an empty array with alphabet 0.
    // Otherwise its return value is the alphabet size that both receive.
    const int alphabet = s.empty() ? 0 : DenseClasses(s, dense);
    std::vector<int> sa, rank, saRef, rankRef;
    BuildSuffixArray(dense, alphabet, sa, rank);
    BuildSuffixArrayByDoubling(dense, alphabet, saRef, rankRef);
    EXPECT_EQ(sa, saRef) << name;
    EXPECT_EQ(rank, rankRef) << name;
}

TEST(BuildSuffixArray, DegenerateArraysAsPrefixDoubling) {
    auto repeat = [](std::vector<int> unit, int times) {
        std::vector<int> s;
        for (int k = 0; k < times; ++k)
            s.insert(s.end(), unit.begin(), unit.end());
        return s;
    };
    std::vector<int> increasing(300), decreasing(300), fibonacci{0}, previous{1};
    for (int i = 0; i < 300; ++i) {
        increasing[i] = i;
        decreasing[i] = 300 - i;
    }
    // Each word is the last one followed by the one before it: 0, 01, 010, 01001. The lengths run
    // 1, 2, 3, 5 up to 987, and the loop stops at 1597.
    while (fibonacci.size() < 1000) {
        std::vector<int> next = fibonacci;
        next.insert(next.end(), previous.begin(), previous.end());
        previous = fibonacci;
        fibonacci = next;
    }
    const struct {
        const char* name;
        std::vector<int> s;
    } cases[] = {
        {"one", {7}},
        {"two rising", {1, 2}},
        {"two falling", {2, 1}},
        {"two equal", {5, 5}},
        {"identical lines", std::vector<int>(2000, 3)},
        {"rising", increasing},
        {"falling", decreasing},
        {"period 2", repeat({0, 1}, 500)},
        {"period 3 falling", repeat({2, 1, 0}, 333)},
        {"long runs", repeat({4, 4, 4, 4, 4, 1}, 200)},
        {"fibonacci word", fibonacci},
        {"sparse values", {1000000, -5, 1000000, -5, 1000000, 0}},
    };
    for (const auto& c : cases)
        ExpectSameAsDoubling(c.s, c.name);
    ExpectSameAsDoubling({}, "empty");
}

TEST(BuildSuffixArray, RandomArraysAsPrefixDoubling) {
    // Small alphabets give many equal LMS substrings and deep recursion; a
    // large one gives the single-level case.
    std::mt19937 rng(3);
    for (const int alphabet : {1, 2, 3, 5, 50, 5000}) {
        for (int round = 0; round < 40; ++round) {
            // The length is 1 to 600, so the empty array is left to the test above.
            std::vector<int> s(1 + rng() % 600);
            for (int& v : s)
                v = static_cast<int>(rng() % static_cast<unsigned>(alphabet));
            ExpectSameAsDoubling(
                s, "alphabet " + std::to_string(alphabet) + " round " + std::to_string(round));
        }
    }
}

}  // namespace
}  // namespace twinscope
