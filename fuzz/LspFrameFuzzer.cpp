// Fuzz target for the language server's framing: the bytes go to a
// FrameReader whole and in pieces whose sizes the first byte picks.
//
// Both readings must hand out the same frames, every body within the bound,
// and a reader given up must stay so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LspFraming.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope::cli;
using twinscope::fuzz::Check;

namespace {

std::vector<Frame> Read(std::string_view bytes, std::size_t piece) {
    FrameReader reader;
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.Feed(bytes.substr(at, piece));
        while (auto frame = reader.Next()) {
            Check(frame->body.size() <= kMaxBodyBytes, "a body beyond the bound");
            Check(frame->error.empty() || frame->body.empty(), "a refused frame with a body");
            frames.push_back(std::move(*frame));
        }
        if (reader.Broken())
            Check(!reader.Next().has_value(), "a broken reader reads on");
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<Frame> whole = Read(bytes, bytes.size() + 1);
    const std::vector<Frame> pieces = Read(bytes, piece);
    Check(whole.size() == pieces.size(), "pieces change the number of frames");
    for (std::size_t i = 0; i < whole.size() && i < pieces.size(); ++i) {
        Check(whole[i].body == pieces[i].body && whole[i].error == pieces[i].error &&
                  whole[i].skipped == pieces[i].skipped,
              "pieces change a frame");
    }
    return 0;
}
