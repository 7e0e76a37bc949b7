// The framing of the language server protocol: each message is a header
// block ("Content-Length: N", lines ending in CR LF, an empty line) and N
// bytes of JSON. The reader takes bytes as they come from a pipe, in pieces
// of any size, and hands out whole bodies. It holds at most one header block
// and one body at a time, each within a bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace twinscope::cli {

inline constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

struct Frame {
    std::string body;  // the JSON text, not yet parsed
    // Not empty: the frame was refused, and why. skipped: its body is passed
    // over and reading goes on after it; else the stream cannot be followed
    // any further and the reader stays broken.
    std::string error;
    bool skipped = false;
};

class FrameReader {
public:
    void Feed(std::string_view bytes);
    // The next whole frame or refusal; nullopt while more bytes are needed.
    std::optional<Frame> Next();
    bool Broken() const { return broken_; }
    // Bytes taken but not yet handed out (a frame cut short at the end).
    bool Pending() const { return !buffer_.empty() || skipLeft_ > 0 || bodyLength_.has_value(); }

private:
    std::string buffer_;
    std::optional<std::size_t> bodyLength_;  // the header block is read
    std::size_t skipLeft_ = 0;               // of a body too large to hold
    bool broken_ = false;
};

// A frame around body.
std::string FrameOf(std::string_view body);

}  // namespace twinscope::cli
