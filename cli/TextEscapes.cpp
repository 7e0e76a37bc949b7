/*
 * Turns raw bytes into text for output formats: plain UTF-8, names, XML, CDATA, Markdown and CSV.
 * Apart from NameText, which has its own loop and keeps odd bytes readable as escapes, the
 * functions go through Characters, CsvField by way of AsUtf8. It replaces control characters and
 * broken UTF-8, so that each format only has to escape the ASCII characters that mean something in
 * it.
 */
#include "cli/TextEscapes.h"

#include "cli/Output.h"
#include "core/MessageText.h"

namespace twinscope::cli {

namespace {

// Writes two or three bytes, so cp must lie between 0x80 and 0xFFFF; ASCII would come out wrong.
// U+2421 becomes E2 90 A1.
void AppendCodePoint(std::string& out, unsigned cp) {
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Calls ascii(c) for each ASCII byte left as it is and other(text) with the
// UTF-8 of every other character.
template <typename Ascii, typename Other>
void Characters(std::string_view bytes, Ascii&& ascii, Other&& other) {
    std::string piece;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        piece.clear();
        if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F)) {
            ascii(static_cast<char>(c));
            ++i;
            continue;
        }
        // A control byte becomes its visible picture: 0x01 turns into U+2401.
        if (c < 0x20) {
            AppendCodePoint(piece, 0x2400 + c);
        } else if (c == 0x7F) {
            AppendCodePoint(piece, 0x2421);
        } else if (const std::size_t n = Utf8Length(bytes, i); n > 0) {
            const std::string_view sequence = bytes.substr(i, n);
            // U+FFFE and U+FFFF are no characters of XML.
            if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF")
                AppendCodePoint(piece, 0xFFFD);
            else
                piece.append(sequence);
            other(piece);
            i += n;
            continue;
        } else {
            // A byte that starts no valid sequence is read as the code point of the same number,
            // as in Latin-1: E9 alone becomes C3 A9.
            AppendCodePoint(piece, c);
        }
        other(piece);
        ++i;
    }
}

}  // namespace

std::string AsUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    Characters(
        bytes, [&](char c) { out += c; }, [&](const std::string& s) { out += s; });
    return out;
}

std::string NameText(std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Doubled so that a name which really holds the characters \xff differs from one that
        // holds the byte FF.
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            out += OneLine(bytes.substr(i, 1));
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = Utf8Length(bytes, i); n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        ++i;
    }
    return out;
}

std::string XmlText(std::string_view bytes, bool attribute) {
    std::string out;
    out.reserve(bytes.size());
    Characters(
        bytes,
        [&](char c) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&#39;";
                    break;
                case '\t':
                    // An XML parser turns a bare tab or line feed in an attribute into a space; a
                    // reference keeps it.
                    out += attribute ? "&#9;" : "\t";
                    break;
                case '\n':
                    out += attribute ? "&#10;" : "\n";
                    break;
                case '\r':
                    // Needed outside attributes too, since a parser reads a bare CR as a line
                    // feed.
                    out += "&#13;";
                    break;
                default:
                    out += c;
            }
        },
        [&](const std::string& s) { out += s; });
    return out;
}

std::string XmlCdata(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // A CR would reach the reader as a line feed; a reference cannot stand
    // in CDATA, so it is written as its picture.
    Characters(
        bytes, [&](char c) { c == '\r' ? AppendCodePoint(text, 0x240D) : void(text += c); },
        [&](const std::string& s) { text += s; });
    std::string out = "<![CDATA[";
    std::size_t from = 0;
    // Going on at at + 2 leaves the ">" for the next section: "a]]>b" is split into "a]]" and
    // ">b".
    for (std::size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2) {
        // "]]" ends this section, ">" opens the next one.
        out.append(text, from, at + 2 - from);
        out += "]]><![CDATA[";
    }
    out.append(text, from);
    out += "]]>";
    return out;
}

std::string MarkdownText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    Characters(
        bytes,
        [&](char c) {
            // A line break would end the table row or heading the text stands in, so it becomes a
            // space.
            if (c == '\t' || c == '\n' || c == '\r') {
                out += ' ';
            } else if (c == '&') {
                out += "&amp;";
            } else if (c == '<') {
                out += "&lt;";
            } else if (c == '>') {
                out += "&gt;";
            } else {
                // A backslash makes these plain text: "a_b|c" becomes "a\_b\|c".
                if (std::string_view("\\`*_{}[]()#+!|~$").find(c) != std::string_view::npos)
                    out += '\\';
                out += c;
            }
        },
        [&](const std::string& s) { out += s; });
    return out;
}

std::string CsvField(std::string_view bytes) {
    const std::string text = AsUtf8(bytes);
    // Only a comma, a quote or a line break calls for quotes around the field. Inside them a quote
    // is doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace twinscope::cli
