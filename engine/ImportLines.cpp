/*
 * Finds the lines of a file that belong to import statements, from the lexer's tokens and one
 * language's rule. Take gets the lines in order: with no statement open, Begins judges whether one
 * starts; Read then follows brackets and marks, and Close settles the count once nothing is left
 * open. Take's result is how many of the latest lines, this one included, are now known to be
 * import lines. The state lives between calls, so lines must not be skipped or swapped within a
 * statement.
 */
#include "engine/internal/ImportLines.h"

#include <cstddef>

#include "engine/Text.h"

namespace twinscope {

namespace {

// The line's tokens by index; an empty view past the last.
class Tokens {
public:
    Tokens(std::string_view text, std::span<const LineShape::Span> spans)
        : text_(text), spans_(spans) {}
    std::size_t Size() const { return spans_.size(); }
    // Lets the rules look at t[1] or t[k + 1] without a check of their own. Even t[t.Size() - 1]
    // on a line without tokens works: the index wraps to the largest value and gives the empty
    // view.
    std::string_view operator[](std::size_t k) const {
        if (k >= spans_.size())
            return {};
        return text_.substr(spans_[k].begin, spans_[k].end - spans_[k].begin);
    }
    bool Has(std::string_view token) const {
        for (std::size_t k = 0; k < Size(); ++k)
            if ((*this)[k] == token)
                return true;
        return false;
    }

private:
    std::string_view text_;
    std::span<const LineShape::Span> spans_;
};

// Judged by the first byte alone, so keywords pass as well. Bytes from 0x80 on begin a non-ASCII
// letter in UTF-8, and "@" may lead a C# name.
bool IsName(std::string_view token) {
    if (token.empty())
        return false;
    const auto c = static_cast<unsigned char>(token.front());
    return IsLetter(c) || c == '_' || c == '@' || c >= 0x80;
}

// A C# using directive: "using [static] A.B.C;" or "using X = A.B<C>;",
// after an optional "global". A statement ("using (var r = ...)", "using var
// r = ...", "using Reader r = ...") has no ";" or "=" right after its first
// name.
bool CSharpUsing(const Tokens& t) {
    std::size_t k = t[0] == "global" ? 1 : 0;
    if (t[k] != "using")
        return false;
    ++k;
    if (t[k] == "static")
        ++k;
    for (;;) {
        if (!IsName(t[k]))
            return false;
        ++k;
        if (t[k] == "<") {  // a generic argument list in an alias's target
            int depth = 0;
            for (; k < t.Size(); ++k) {
                depth += t[k] == "<" ? 1 : t[k] == ">" ? -1 : 0;
                if (depth == 0)
                    break;
            }
            ++k;
        }
        if (t[k] != "." && t[k] != "::")
            break;
        ++k;
    }
    // For "using System.Text;" the loop stops at the ";" after Text, which is also the last token.
    // In "using var r = x;" it stops at r, which is neither, so the line is code.
    return (t[k] == ";" || t[k] == "=") && t[t.Size() - 1] == ";";
}

// Rust: "use", "pub use", "pub(crate) use", "extern crate".
bool RustUse(const Tokens& t) {
    std::size_t k = 0;
    if (t[k] == "pub") {
        ++k;
        if (t[k] == "(") {
            // Skips the whole restriction, whatever is inside: "pub(crate) use" has its ")" at
            // index 3, and k ends on "use" at 4.
            while (k < t.Size() && t[k] != ")")
                ++k;
            ++k;
        }
    }
    return t[k] == "use" || (k == 0 && t[0] == "extern" && t[1] == "crate");
}

}  // namespace

// Judges only the first line of a statement. Maybe means that the line alone cannot tell; mark_ is
// then set to the word that Read must find before the statement counts.
ImportLines::Start ImportLines::Begins(std::string_view text,
                                       std::span<const LineShape::Span> tokens) {
    const Tokens t(text, tokens);
    const std::string_view first = t[0];
    switch (rule_) {
        case ImportRule::None:
            return Start::No;
        case ImportRule::Java:
            // "package a.b { ... }" (Scala) and "package object" are code.
            if (first == "package")
                return t.Has("{") || t[1] == "object" ? Start::No : Start::Import;
            return first == "import" ? Start::Import : Start::No;
        case ImportRule::Go:
            return first == "import" || first == "package" ? Start::Import : Start::No;
        case ImportRule::CSharp:
            return CSharpUsing(t) ? Start::Import : Start::No;
        case ImportRule::Python:
            return first == "import" || first == "from" ? Start::Import : Start::No;
        case ImportRule::CInclude:
            if (first == "@")
                return t[1] == "import" ? Start::Import : Start::No;
            return first == "#" && (t[1] == "include" || t[1] == "import" || t[1] == "include_next")
                       ? Start::Import
                       : Start::No;
        case ImportRule::Rust:
            return RustUse(t) ? Start::Import : Start::No;
        case ImportRule::Php:
            return first == "use" ? Start::Import : Start::No;
        case ImportRule::Script:
            // import(...) and import.meta are expressions.
            if (first == "import")
                return t[1] == "(" || t[1] == "." ? Start::No : Start::Import;
            // "export { a };" exports the file's own names, and only a "from" after the list makes
            // it an import.
            if (first == "export" && (t[1] == "{" || t[1] == "*")) {
                mark_ = "from";
                return Start::Maybe;
            }
            // An ordinary declaration unless its value is a require call, as in "const fs =
            // require('fs');".
            if (first == "const" || first == "let" || first == "var") {
                mark_ = "require";
                return Start::Maybe;
            }
            return Start::No;
    }
    return Start::No;
}

// Updates the bracket depth and returns whether the statement goes on to the next line. A line
// that ends at depth 0 without a final backslash closes it, with or without a semicolon.
bool ImportLines::Read(std::string_view text, std::span<const LineShape::Span> tokens) {
    const Tokens t(text, tokens);
    for (std::size_t k = 0; k < t.Size(); ++k) {
        const std::string_view token = t[k];
        if (token.size() != 1) {
            // The mark counts only outside brackets, so a name "from" inside "{ ... }" does not.
            // For require, the "=" before it and the "(" after it must stand on the same line.
            if (waiting_ && depth_ == 0 && token == mark_ &&
                (mark_ == "from" || (k > 0 && t[k - 1] == "=" && t[k + 1] == "(")))
                marked_ = true;
            continue;
        }
        switch (token.front()) {
            case '(':
            case '[':
            case '{':
                ++depth_;
                break;
            case ')':
            case ']':
            case '}':
                // A closing bracket too many must not push the depth below 0, or the next opening
                // one would no longer hold the statement open.
                if (depth_ > 0)
                    --depth_;
                break;
            default:
                break;
        }
    }
    // A final backslash continues a Python line.
    const bool continued = t.Size() > 0 && t[t.Size() - 1] == "\\";
    return depth_ > 0 || continued;
}

int ImportLines::Close() {
    open_ = false;
    // A statement that waited gives all its lines at once, or none; a certain one has reported its
    // earlier lines already, so only this last line is added.
    const int lines = waiting_ ? (marked_ ? lines_ : 0) : 1;
    waiting_ = false;
    marked_ = false;
    return lines;
}

// Take "export {", "a," and "} from 'm';": the first two calls return 0 while the statement waits,
// and the third finds the mark at depth 0 and returns 3. An "import {" over the same three lines
// returns 1 each time. TranslateLexed marks that many of its last entries, so each line passed
// must have its entry.
int ImportLines::Take(std::string_view text, std::span<const LineShape::Span> tokens) {
    if (!open_) {
        if (tokens.empty())
            return 0;
        const Start start = Begins(text, tokens);
        if (start == Start::No)
            return 0;
        open_ = true;
        waiting_ = start == Start::Maybe;
        marked_ = false;
        depth_ = 0;
        lines_ = 0;
    }
    ++lines_;
    if (Read(text, tokens)) {
        // The limit keeps a bracket that never closes from claiming the rest of the file. Lines
        // already reported as imports stay so.
        if (lines_ < kMaxLines)
            return waiting_ ? 0 : 1;
        open_ = false;  // given up: what waited stays code
        waiting_ = false;
        return 0;
    }
    return Close();
}

}  // namespace twinscope
