/*
 * Exercises WritePiecesInOrder with a formatter that fills one string per piece and a put callback
 * that receives the finished texts. The expected result is built by running the same formatter in
 * a plain loop, so a run on several threads must give the bytes of the loop. Further tests limit
 * how many threads can start, and throw from the formatter and from the callback, to see that the
 * exception comes out of the call and that output stops there.
 */
#include "core/OrderedPieces.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope {
namespace {

// Piece k: its number, k % 4 times (piece 0, 4, 8... empty).
void FormatPiece(int piece, std::string& out) {
    // Appends to out, so the tests can gather the expected text by calling this again and again on
    // one string. Piece 3 gives "3;3;3;".
    for (int i = 0; i < piece % 4; ++i)
        out += std::to_string(piece) + ";";
}

TEST(WritePiecesInOrder, HandsOnEveryPieceInOrderOnAnyNumberOfThreads) {
    // Around the size of a batch (two per job and thread count) and well past it.
    for (const int jobs : {1, 3, 8}) {
        // With 8 jobs a batch is 16 pieces, so 15, 16 and 17 lie around its edge.
        for (const int count : {0, 1, 2, 15, 16, 17, 33, 200}) {
            std::string expected;
            for (int k = 0; k < count; ++k)
                FormatPiece(k, expected);
            std::string got;
            int puts = 0;
            WritePiecesInOrder(count, jobs, FormatPiece, [&](std::string_view text) {
                got += text;
                ++puts;
            });
            EXPECT_EQ(got, expected) << count << " pieces on " << jobs;
            // Empty pieces are handed on too: of 16 pieces 4 have no text, yet put must run 16
            // times.
            EXPECT_EQ(puts, count) << count << " pieces on " << jobs;
        }
    }
}

TEST(WritePiecesInOrder, FormatsInTheCallerWhenNoThreadCanStart) {
    for (const int limit : {0, 1}) {
        LimitThreadStartsForTesting(limit);
        std::string expected;
        for (int k = 0; k < 100; ++k)
            FormatPiece(k, expected);
        std::string got;
        WritePiecesInOrder(100, 4, FormatPiece, [&](std::string_view text) { got += text; });
        // The limit is not tied to the call above, so it is put back before the next round.
        LimitThreadStartsForTesting(-1);
        EXPECT_EQ(got, expected) << limit;
    }
}

TEST(WritePiecesInOrder, ErrorsReachTheCallerAndNothingIsPutAfterThem) {
    for (const int jobs : {1, 3}) {
        std::string got;
        auto failAt50 = [](int piece, std::string& out) {
            if (piece == 50)
                throw std::runtime_error("format");
            out = std::to_string(piece) + ";";
        };
        EXPECT_THROW(
            WritePiecesInOrder(200, jobs, failAt50, [&](std::string_view text) { got += text; }),
            std::runtime_error);
        // What was put is the text of the first pieces, in order, and stops
        // before the failing one.
        std::string before;
        for (int k = 0; k < 50; ++k)
            before += std::to_string(k) + ";";
        // How much was put before the failure is left open. If got ran past piece 49, substr would
        // give all of before, which is shorter, and the comparison would fail.
        EXPECT_EQ(before.substr(0, got.size()), got) << jobs;

        int puts = 0;
        EXPECT_THROW(WritePiecesInOrder(200, jobs, FormatPiece,
                                        [&](std::string_view) {
                                            if (++puts == 20)
                                                throw std::runtime_error("put");
                                        }),
                     std::runtime_error);
        EXPECT_EQ(puts, 20) << jobs;
    }
}

}  // namespace
}  // namespace twinscope
