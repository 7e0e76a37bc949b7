// The tokens of a copy where they lie in its lines, as the shape lexer cuts
// them, and the ones that differ between two copies of one shape: the names,
// numbers and literals that a renamed copy changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Shape.h"

namespace twinscope {

// Bytes [begin, end) of the line-th of the lines given.
struct TokenPlace {
    int line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TokenPlace&) const = default;
};

struct CopyToken {
    TokenPlace place;
    // kIdentifierMark, kNumberMark or kLiteralMark for a token the shape
    // hides; 0 for one it keeps (a keyword, operator or sign).
    char mark = 0;
    std::string text;  // as the line writes it
};

// The tokens of lines (one copy, in order, lexed with one state from the
// first line on, comments left out). A line whose tokens cannot all be
// found in it again contributes none.
std::vector<CopyToken> CopyTokens(const std::vector<std::string_view>& lines,
                                  const ShapeSyntax& syntax);

struct DifferingTokens {
    std::vector<TokenPlace> first;   // in the first copy's lines
    std::vector<TokenPlace> second;  // in the second copy's lines
};

// The hidden tokens whose texts differ, paired in order. Pairing stops where
// the two token sequences stop having one shape (a kept token or kind
// differs), so that nothing past that point is marked.
// Each copy is lexed by its own file's syntax.
DifferingTokens TokensThatDiffer(const std::vector<std::string_view>& first,
                                 const ShapeSyntax& firstSyntax,
                                 const std::vector<std::string_view>& second,
                                 const ShapeSyntax& secondSyntax);

}  // namespace twinscope
