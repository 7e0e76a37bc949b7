/*
 * Checks how FrameReader cuts a byte stream into message bodies and what it does with broken or
 * oversized input. FramesOf feeds the bytes in pieces and drains the reader after each one, Shown
 * turns a frame into a short text, and the table test compares those texts for several piece
 * sizes. A second test feeds a header that never ends and looks at the state the reader is left
 * in.
 */
#include "cli/LspFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinscope::cli {
namespace {

// What a reader hands out for bytes fed in pieces of chunk bytes (0: all at once).
std::vector<Frame> FramesOf(const std::string& bytes, std::size_t chunk) {
    FrameReader reader;
    std::vector<Frame> frames;
    // A step past the end makes the loop run once for input that is not empty; substr cuts the
    // piece to the bytes there are.
    const std::size_t step = chunk == 0 ? bytes.size() + 1 : chunk;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        reader.Feed(std::string_view(bytes).substr(at, step));
        // One piece can complete several frames, as "two in one read" does when fed whole, so the
        // reader is drained before the next Feed.
        while (auto frame = reader.Next())
            frames.push_back(std::move(*frame));
    }
    return frames;
}

// A frame as a short text: the body, or "!" and the error ("!!" when the
// stream is given up).
std::string Shown(const Frame& f) {
    if (f.error.empty())
        return f.body;
    return (f.skipped ? "!" : "!!") + f.error;
}

TEST(FrameReader, CutsTheStreamIntoBodiesInAnyPieces) {
    const std::string big(kMaxBodyBytes + 1, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> frames;
    } cases[] = {
        {"one message", FrameOf("{}"), {"{}"}},
        {"two in one read", FrameOf("[1]") + FrameOf("[2]"), {"[1]", "[2]"}},
        {"an empty body", FrameOf(""), {""}},
        {"other fields and any letter case",
         "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  2 \r\n\r\n{}",
         {"{}"}},
        {"a cut body waits", "Content-Length: 5\r\n\r\n{}", {}},
        {"a cut header waits", "Content-Length: 5\r\n", {}},
        {"a line without a colon",
         "Content-Length 2\r\n\r\n{}" + FrameOf("[]"),
         {"!!header line without ':'"}},
        {"no length", "Content-Type: x\r\n\r\n{}", {"!!header without Content-Length"}},
        {"a length that is no number",
         "Content-Length: 2x\r\n\r\n{}",
         {"!!Content-Length is not a number"}},
        {"a negative length", "Content-Length: -2\r\n\r\n{}", {"!!Content-Length is not a number"}},
        {"a length beyond 64 bits",
         "Content-Length: 99999999999999999999999\r\n\r\n",
         {"!!Content-Length beyond any size that can be passed over"}},
        {"two lengths that differ",
         "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
         {"!!two different Content-Length fields"}},
        {"a header block beyond 8 KiB without its end",
         "Content-Length: 2\r\nX: " + std::string(kMaxHeaderBytes, 'a'),
         {"!!header block longer than 8 KiB"}},
        {"a header block beyond 8 KiB with its end",
         "X: " + std::string(kMaxHeaderBytes, 'a') + "\r\nContent-Length: 2\r\n\r\n{}",
         {"!!header block longer than 8 KiB"}},
        {"a body beyond 64 MiB is passed over, the next one read",
         FrameOf(big) + FrameOf("[3]"),
         {"!message body larger than 64 MiB, passed over", "[3]"}},
    };
    for (const auto& c : cases) {
        // The frames must not depend on the piece size. Single bytes split even the \r from the \n
        // at the end of the header, and 64 KiB pieces spread the large body over more than a
        // thousand reads.
        for (const std::size_t chunk :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{64 * 1024}}) {
            // Byte by byte through 64 MiB takes long: larger pieces show it.
            if (chunk == 1 && c.bytes.size() > 100000)
                continue;
            std::vector<std::string> shown;
            for (const auto& f : FramesOf(c.bytes, chunk))
                shown.push_back(Shown(f));
            EXPECT_EQ(shown, c.frames) << c.what << ", pieces of " << chunk;
        }
    }
}

TEST(FrameReader, HoldsNoMoreThanItsBounds) {
    // Endless header bytes: refused once past the bound, and nothing more is kept.
    FrameReader reader;
    const std::string junk(1024, 'a');
    std::optional<Frame> frame;
    // At most 100 KiB go in, so a reader that never refuses ends the loop and fails the assertion
    // below instead of running on.
    for (int i = 0; i < 100 && !frame; ++i) {
        reader.Feed(junk);
        frame = reader.Next();
    }
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(reader.Broken());
    EXPECT_FALSE(reader.Pending());
    // A broken reader stays broken: even a well-formed frame yields nothing now.
    reader.Feed(FrameOf("{}"));
    EXPECT_FALSE(reader.Next().has_value());
}

}  // namespace
}  // namespace twinscope::cli
