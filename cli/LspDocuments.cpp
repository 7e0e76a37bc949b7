/*
 * Keeps a document's bytes in step with a client's edits. ApplyContentChanges takes the changes in
 * order and has OffsetOf turn each line and character into a byte offset. OffsetOf walks the text
 * with Utf8At and measures each character with UnitsOf, in the encoding that
 * ChoosePositionEncoding picked from the client's offer. The same encoding must be used for every
 * position of a session, or edits after a non-ASCII character land in the wrong place.
 */
#include "cli/LspDocuments.h"

#include <stdexcept>

namespace twinscope::cli {

namespace {

using nlohmann::json;

// The length in bytes of the UTF-8 sequence at text[at] and its code point;
// a byte that starts no well-formed sequence is one character of its own.
struct Utf8Char {
    // The defaults describe a malformed byte: one byte long and, as U+FFFD lies below 0x10000, one
    // unit in every encoding, so a walk over broken text still advances.
    std::size_t bytes = 1;
    char32_t point = 0xFFFD;
};

// at must lie inside text. The bytes C3 A9 give the lead bits 3, then (3 << 6) | 0x29 = 0xE9, with
// a length of 2.
Utf8Char Utf8At(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;  // overlong forms below this are refused
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below from reading past the end.
    if (at + length > text.size())
        return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {};
        point = (point << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the least value 0x80 for two bytes, and are refused; so
    // are surrogates and points beyond Unicode's last.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {};
    return {length, point};
}

// U+1F600 counts 4 in UTF-8, 2 in UTF-16 (a surrogate pair) and 1 in UTF-32.
std::size_t UnitsOf(const Utf8Char& c, PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8:
            return c.bytes;
        case PositionEncoding::Utf16:
            return c.point >= 0x10000 ? 2 : 1;
        case PositionEncoding::Utf32:
            break;
    }
    return 1;
}

// A missing key makes at() throw the JSON library's own exception; a fraction, a string or a
// negative number raises the runtime_error here.
long long WholeNumber(const json& position, const char* key) {
    const json& value = position.at(key);
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("position.") + key + " is no whole number");
    const long long n = value.get<long long>();
    if (n < 0)
        throw std::runtime_error(std::string("position.") + key + " is negative");
    return n;
}

}  // namespace

PositionEncoding ChoosePositionEncoding(const json& capabilities) {
    // Each level is checked before it is read, because operator[] on a const JSON object must not
    // be given a missing key.
    if (!capabilities.is_object() || !capabilities.contains("general"))
        return PositionEncoding::Utf16;
    const json& general = capabilities["general"];
    if (!general.is_object() || !general.contains("positionEncodings") ||
        !general["positionEncodings"].is_array())
        return PositionEncoding::Utf16;
    // The client lists its encodings by preference, so its order decides and unknown names are
    // passed over.
    for (const json& offered : general["positionEncodings"]) {
        if (offered == "utf-8")
            return PositionEncoding::Utf8;
        if (offered == "utf-16")
            return PositionEncoding::Utf16;
        if (offered == "utf-32")
            return PositionEncoding::Utf32;
    }
    return PositionEncoding::Utf16;
}

const char* PositionEncodingName(PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8:
            return "utf-8";
        case PositionEncoding::Utf16:
            return "utf-16";
        case PositionEncoding::Utf32:
            break;
    }
    return "utf-32";
}

std::size_t OffsetOf(std::string_view text, long long line, long long character,
                     PositionEncoding encoding, std::string& note) {
    std::size_t at = 0;
    for (long long l = 0; l < line; ++l) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            note =
                "line " + std::to_string(line) + " lies past the end of the text, taken as its end";
            return text.size();
        }
        // A CR LF pair is one line end. At the last byte compare sees a single character, which
        // cannot equal the pair, so a lone CR there counts as 1.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::size_t units = 0;
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') {
        const Utf8Char c = Utf8At(text, at);
        units += UnitsOf(c, encoding);
        // Stopping before the character that would overshoot gives its start. In "a", U+1F600, "b"
        // with UTF-16, character 2 reaches 3 units at the second character and yields offset 1,
        // while character 3 yields offset 5.
        if (units > static_cast<unsigned long long>(character))
            break;
        at += c.bytes;
    }
    return at;
}

void ApplyContentChanges(std::string& text, const json& changes, PositionEncoding encoding,
                         std::string& notes) {
    if (!changes.is_array())
        throw std::runtime_error("contentChanges is no array");
    // The edits go into a copy, so an exception at any change leaves the caller's text as it was.
    std::string result = text;
    for (const json& change : changes) {
        const json& replacement = change.at("text");
        if (!replacement.is_string())
            throw std::runtime_error("contentChanges[].text is no string");
        const std::string& inserted = replacement.get_ref<const std::string&>();
        if (!change.contains("range")) {
            result = inserted;
            continue;
        }
        const json& range = change["range"];
        const json& start = range.at("start");
        const json& end = range.at("end");
        std::string note;
        // Positions refer to the text as the earlier changes of the same message left it, hence
        // result and not text.
        const std::size_t from = OffsetOf(result, WholeNumber(start, "line"),
                                          WholeNumber(start, "character"), encoding, note);
        // Both calls write to the same note, so a range with both ends past the text leaves one
        // note, not two.
        const std::size_t to = OffsetOf(result, WholeNumber(end, "line"),
                                        WholeNumber(end, "character"), encoding, note);
        // This must come before the size sum and the replace, since to - from is unsigned and
        // would wrap.
        if (from > to)
            throw std::runtime_error("a range whose start lies after its end");
        if (result.size() - (to - from) + inserted.size() > kMaxDocumentBytes)
            throw std::runtime_error("the document would grow larger than 64 MiB");
        if (!note.empty())
            notes += (notes.empty() ? "" : "; ") + note;
        result.replace(from, to - from, inserted);
    }
    text = std::move(result);
}

}  // namespace twinscope::cli
