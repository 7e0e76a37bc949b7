// Pieces of input inside one-line messages: control bytes escaped and long
// names cut, so that a file name cannot break a message or steer a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Text.h"

namespace twinscope {

// text with its control bytes escaped (\n, \r, \t, \v, \f, else \xHH), so
// that a name or a line of a file cannot break a message across lines or
// steer the terminal. Other bytes stay as they are.
inline std::string OneLine(std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        out += '\\';
        switch (c) {
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            case '\v':
                out += 'v';
                break;
            case '\f':
                out += 'f';
                break;
            default:
                out += 'x';
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    return out;
}

// How many bytes of a piece of input a message quotes: enough for the paths
// of a source tree, little enough to keep a message one line.
constexpr std::size_t kQuotedBytes = 120;

// A piece of input for a message: its beginning (Excerpt), on one line.
inline std::string Shown(std::string_view text) {
    return OneLine(Excerpt(text, kQuotedBytes));
}

// 'name' in single quotes, for messages; cut like Shown.
inline std::string Quoted(std::string_view name) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about the
    // insert at the front that "'" + std::string would do.
    std::string quoted(1, '\'');
    quoted += Shown(name);
    quoted += '\'';
    return quoted;
}

}  // namespace twinscope
