// The documents a language client has open, kept in step with its edits:
// whole texts or ranges replaced, with positions counted in the code units
// that the client and the server agreed on in initialize.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace twinscope::cli {

// What a position's character counts: UTF-8 bytes, UTF-16 code units (the
// protocol's default) or code points.
enum class PositionEncoding { Utf8, Utf16, Utf32 };

// The encoding for a client's capabilities: the first of its
// general.positionEncodings that is known here, else UTF-16.
PositionEncoding ChoosePositionEncoding(const nlohmann::json& capabilities);
const char* PositionEncodingName(PositionEncoding encoding);

// A document may grow by edits no larger than a message can be.
inline constexpr std::size_t kMaxDocumentBytes = 64 * 1024 * 1024;

struct Document {
    std::string path;
    std::string text;
    std::optional<long long> version;
};

// The byte offset of an LSP position in text. Lines end at "\n", "\r\n" or
// "\r". A character past its line's end means the end of the line (as the
// protocol says); one inside a character (half a surrogate pair) its start;
// a line past the last one the end of the text, and note says so.
std::size_t OffsetOf(std::string_view text, long long line, long long character,
                     PositionEncoding encoding, std::string& note);

// Applies the contentChanges of a didChange to text in order: a change
// with a range replaces that range, one without the whole text. Raises
// std::runtime_error for a change of the wrong shape or range (start after
// end, a negative number, a text too large) and text is then unchanged; a
// range that had to be clamped leaves a note (one line) in notes.
void ApplyContentChanges(std::string& text, const nlohmann::json& changes,
                         PositionEncoding encoding, std::string& notes);

}  // namespace twinscope::cli
