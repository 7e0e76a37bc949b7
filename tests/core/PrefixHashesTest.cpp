// Prefix hashes built in pieces on several threads: every stretch hashes as
// the one-thread build hashes it, across the pieces' borders too.
#include "core/PrefixHashes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace twinscope {
namespace {

// A sequence that repeats every period values, with large values in it.
std::vector<std::uint64_t> Periodic(std::size_t n, std::size_t period) {
    std::vector<std::uint64_t> values(n);
    for (std::size_t k = 0; k < n; ++k)
        values[k] = (k % period) * 0x9e3779b97f4a7c15ULL;
    return values;
}

TEST(PrefixHashes, ThreadsGiveTheOneThreadHashes) {
    constexpr int kPiece = 1 << 16;  // the pieces' size, so that the borders are met
    const int sizes[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 5};
    for (const int n : sizes) {
        const std::vector<std::uint64_t> values = Periodic(static_cast<std::size_t>(n), 1000);
        const PrefixHashes one(values, 1);
        std::vector<std::pair<int, int>> stretches = {{0, n}, {0, 0}, {n, 0}};
        for (const int at : {1, kPiece - 3, kPiece, 2 * kPiece + 7})
            for (const int length : {1, 5, kPiece + 2})
                if (at + length <= n)
                    stretches.emplace_back(at, length);
        for (const int jobs : {2, 4, 7}) {
            const PrefixHashes many(values, jobs);
            for (const auto& [from, length] : stretches)
                EXPECT_EQ(many.Of(from, length), one.Of(from, length))
                    << n << " values, " << jobs << " jobs, [" << from << ", +" << length << ")";
        }
    }
}

TEST(PrefixHashes, EqualStretchesAcrossPiecesHashEqual) {
    constexpr int kPiece = 1 << 16;
    const std::vector<std::uint64_t> values = Periodic(3 * kPiece, 1000);
    const std::vector<int> asInts(values.size(), 7);
    const PrefixHashes hashes(values, 4);
    // A stretch inside the first piece against the same one lying over a
    // border, and one value off.
    EXPECT_EQ(hashes.Of(1000, 5000), hashes.Of(kPiece - kPiece % 1000, 5000));
    EXPECT_EQ(hashes.Of(0, 2 * kPiece), hashes.Of(1000, 2 * kPiece));
    EXPECT_NE(hashes.Of(0, 5000), hashes.Of(1, 5000));
    // Integers other than 64-bit ones hash as their 64-bit values.
    const PrefixHashes ints(std::span<const int>(asInts), 3);
    const PrefixHashes wide(std::vector<std::uint64_t>(asInts.size(), 7), 1);
    EXPECT_EQ(ints.Of(5, 2 * kPiece), wide.Of(5, 2 * kPiece));
    EXPECT_EQ(ints.Of(0, 100), ints.Of(kPiece - 50, 100));
}

}  // namespace
}  // namespace twinscope
