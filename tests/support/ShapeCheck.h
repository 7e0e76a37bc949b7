// What every LineShape must satisfy whatever the line held; shared by the
// shape tests and the shape fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Shape.h"

namespace twinscope::testing {

// Empty when shape is well formed, else what is wrong: tokens separated by
// single blanks and counted by tokens; a mark only as a whole token, one
// text recorded per mark; a byte 0x00..0x04 only in a mark or as an escape
// (kEscapeMark and a byte 0x40..0x44, or 0x60 for a blank in a literal's text).
inline std::string ShapeDefect(const LineShape& s) {
    const std::string_view text = s.shape;
    std::size_t pieces = 0, identifiers = 0, numbers = 0, literals = 0;
    std::size_t begin = 0;
    while (begin <= text.size() && !text.empty()) {
        std::size_t end = text.find(' ', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(begin, end - begin);
        if (piece.empty())
            return "empty token (blank at an end or two blanks)";
        ++pieces;
        if (piece.size() == 1 && piece[0] == kIdentifierMark) {
            ++identifiers;
        } else if (piece.size() == 1 && piece[0] == kNumberMark) {
            ++numbers;
        } else if (piece.size() == 1 && piece[0] == kLiteralMark) {
            ++literals;
        } else {
            for (std::size_t k = 0; k < piece.size(); ++k) {
                const auto c = static_cast<unsigned char>(piece[k]);
                if (c == static_cast<unsigned char>(kEscapeMark)) {
                    if (k + 1 >= piece.size() ||
                        ((piece[k + 1] < 0x40 || piece[k + 1] > 0x44) && piece[k + 1] != 0x60))
                        return "escape mark without an escaped byte";
                    ++k;
                } else if (c < static_cast<unsigned char>(kEscapeMark)) {
                    return "mark byte inside a kept token";
                }
            }
        }
        begin = end + 1;
        if (end == text.size())
            break;
    }
    if (static_cast<std::size_t>(s.tokens) != pieces)
        return "token count " + std::to_string(s.tokens) + " but " + std::to_string(pieces) +
               " tokens in the shape";
    if (identifiers != s.identifiers.size() || numbers != s.numbers.size() ||
        literals != s.literals.size())
        return "marks and recorded texts differ in number";
    return {};
}

}  // namespace twinscope::testing
