/*
 * Splits a byte stream into protocol messages and builds the frame for outgoing ones. Feed appends
 * bytes, and Next is to be called until it returns nullopt, as one piece may hold several
 * messages. Next first waits for a whole header block, keeps its length in bodyLength_, then waits
 * for that many bytes. A body over the limit is refused but counted away through skipLeft_, so
 * reading resumes after it; a bad header sets broken_ for good, because the next message's start
 * is then unknown.
 */
#include "cli/LspFraming.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace twinscope::cli {

namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct HeaderReading {
    std::optional<std::size_t> length;  // nullopt: error says why
    std::string error;
};

// The header block without its closing empty line: only Content-Length
// counts, Content-Type and any other field are passed over.
HeaderReading ReadHeader(std::string_view block) {
    HeaderReading r;
    bool seen = false;
    std::size_t length = 0;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        // Without a further CR LF, end is npos and substr takes the rest, which is the last line
        // of the block.
        const std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            r.error = "header line without ':'";
            return r;
        }
        if (!EqualsIgnoringCase(Trimmed(line.substr(0, colon)), "Content-Length"))
            continue;
        const std::string_view digits = Trimmed(line.substr(colon + 1));
        std::size_t value = 0;
        const auto [last, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Both cases are told apart before the general check below, so that each gets its own
        // message.
        if (digits.empty() || ec == std::errc::result_out_of_range) {
            r.error = digits.empty() ? "Content-Length without a number"
                                     : "Content-Length beyond any size that can be passed over";
            return r;
        }
        // from_chars stops at the first character that is no digit, so "12x" leaves last short of
        // the end, and "-5" or "+5" fails at once.
        if (ec != std::errc{} || last != digits.data() + digits.size()) {
            r.error = "Content-Length is not a number";
            return r;
        }
        // A repeated field with the same number is accepted; differing ones leave the body's end
        // uncertain.
        if (seen && value != length) {
            r.error = "two different Content-Length fields";
            return r;
        }
        seen = true;
        length = value;
    }
    if (!seen) {
        r.error = "header without Content-Length";
        return r;
    }
    r.length = length;
    return r;
}

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
    if (broken_)
        return;
    // With 100 bytes left to skip and 150 arriving, the first 100 are dropped and the other 50
    // start the next header.
    if (skipLeft_ > 0) {
        const std::size_t n = std::min(skipLeft_, bytes.size());
        skipLeft_ -= n;
        bytes.remove_prefix(n);
    }
    buffer_.append(bytes);
}

std::optional<Frame> FrameReader::Next() {
    if (broken_ || skipLeft_ > 0)
        return std::nullopt;
    // bodyLength_ remembers across calls that the header is already read and erased, so a body
    // that comes in pieces does not have it parsed again.
    if (!bodyLength_) {
        const std::size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (buffer_.size() <= kMaxHeaderBytes)
                return std::nullopt;
            broken_ = true;
            buffer_.clear();
            return Frame{"", "header block longer than 8 KiB", false};
        }
        // The limit includes the closing four bytes, and is tested here too because an overlong
        // block may arrive whole, in one piece.
        if (end + 4 > kMaxHeaderBytes) {
            broken_ = true;
            buffer_.clear();
            return Frame{"", "header block longer than 8 KiB", false};
        }
        const HeaderReading header = ReadHeader(std::string_view(buffer_).substr(0, end));
        buffer_.erase(0, end + 4);
        if (!header.length) {
            broken_ = true;
            buffer_.clear();
            return Frame{"", header.error, false};
        }
        if (*header.length > kMaxBodyBytes) {
            // The body is counted away as it comes, never held.
            const std::size_t length = *header.length;
            // Part of the body may already be buffered behind the header. That part goes now, and
            // Feed drops the rest as it comes.
            const std::size_t held = std::min(length, buffer_.size());
            buffer_.erase(0, held);
            skipLeft_ = length - held;
            return Frame{"", "message body larger than 64 MiB, passed over", true};
        }
        bodyLength_ = header.length;
    }
    // A length of 0 passes at once and gives a frame with an empty body and no error.
    if (buffer_.size() < *bodyLength_)
        return std::nullopt;
    Frame frame;
    frame.body = buffer_.substr(0, *bodyLength_);
    buffer_.erase(0, *bodyLength_);
    bodyLength_.reset();
    return frame;
}

std::string FrameOf(std::string_view body) {
    // The length counts bytes, not characters, which is what the reader on the other side needs.
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace twinscope::cli
