#include "app/gui/CopyTokens.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace twinscope {

namespace {

// A kept token as the line writes it: the shape escapes bytes 0x00..0x04.
std::string Unescaped(std::string_view token) {
    std::string text;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == kEscapeMark && i + 1 < token.size()) {
            text += static_cast<char>(token[++i] - 0x40);
        } else {
            text += token[i];
        }
    }
    return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A token follows the one before after blanks and comments, a few bytes on
// at most where the lexer passes over a sign of its own (a line's final
// backslash); the search goes no further, so a line whose tokens cannot be
// found costs no more than reading it.
constexpr std::size_t kTokenSlack = 16;

// Where text lies in line from `from` on, past blanks and comments (keywords
// of some languages are lower-cased in the shape: any case). comment: the
// first comment that may still lie ahead, moved on as the search goes.
std::optional<std::size_t> FindToken(std::string_view line, std::string_view text, std::size_t from,
                                     const std::vector<LineShape::Span>& comments,
                                     std::size_t& comment) {
    std::size_t at = from;
    while (at < line.size()) {
        while (comment < comments.size() && comments[comment].end <= at) {
            ++comment;
        }
        if (comment < comments.size() && comments[comment].begin <= at) {
            at = comments[comment].end;
        } else if (std::isspace(static_cast<unsigned char>(line[at]))) {
            ++at;
        } else {
            break;
        }
    }
    for (const std::size_t last = at + kTokenSlack; at <= last && at + text.size() <= line.size();
         ++at) {
        if (SameLetters(line.substr(at, text.size()), text)) {
            return at;
        }
    }
    return std::nullopt;
}

// The tokens of one lexed line, or nothing when one of them is not found.
std::vector<CopyToken> PlaceTokens(std::string_view line, int lineIndex, const LineShape& shape) {
    std::vector<CopyToken> tokens;
    std::size_t identifier = 0;
    std::size_t number = 0;
    std::size_t literal = 0;
    std::size_t from = 0;
    std::size_t comment = 0;
    std::string_view rest = shape.shape;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view token = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (token.empty()) {
            continue;
        }
        CopyToken out;
        const std::vector<std::string>* texts = nullptr;
        std::size_t* next = nullptr;
        if (token.size() == 1 && token[0] == kIdentifierMark) {
            texts = &shape.identifiers;
            next = &identifier;
        } else if (token.size() == 1 && token[0] == kNumberMark) {
            texts = &shape.numbers;
            next = &number;
        } else if (token.size() == 1 && token[0] == kLiteralMark) {
            texts = &shape.literals;
            next = &literal;
        }
        if (texts != nullptr) {
            if (*next >= texts->size()) {
                return {};
            }
            out.mark = token[0];
            out.text = (*texts)[(*next)++];
        } else {
            out.text = Unescaped(token);
        }
        const std::optional<std::size_t> at =
            FindToken(line, out.text, from, shape.comments, comment);
        if (!at || out.text.empty()) {
            return {};
        }
        out.place = {lineIndex, *at, *at + out.text.size()};
        from = out.place.end;
        tokens.push_back(std::move(out));
    }
    return tokens;
}

}  // namespace

std::vector<CopyToken> CopyTokens(const std::vector<std::string_view>& lines,
                                  const ShapeSyntax& syntax) {
    std::vector<CopyToken> tokens;
    ShapeState state;
    LineShape shape;
    ShapeOptions options;
    options.comments = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ShapeInto(lines[i], syntax, state, shape, options);
        std::vector<CopyToken> line = PlaceTokens(lines[i], static_cast<int>(i), shape);
        std::move(line.begin(), line.end(), std::back_inserter(tokens));
    }
    return tokens;
}

DifferingTokens TokensThatDiffer(const std::vector<std::string_view>& first,
                                 const ShapeSyntax& firstSyntax,
                                 const std::vector<std::string_view>& second,
                                 const ShapeSyntax& secondSyntax) {
    const std::vector<CopyToken> a = CopyTokens(first, firstSyntax);
    const std::vector<CopyToken> b = CopyTokens(second, secondSyntax);
    DifferingTokens out;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].mark != b[i].mark || (a[i].mark == 0 && !SameLetters(a[i].text, b[i].text))) {
            break;
        }
        if (a[i].mark != 0 && a[i].text != b[i].text) {
            out.first.push_back(a[i].place);
            out.second.push_back(b[i].place);
        }
    }
    return out;
}

}  // namespace twinscope
