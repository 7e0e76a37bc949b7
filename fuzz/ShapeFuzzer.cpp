// Fuzz target for the shape lexers: byte 0 picks the family or language,
// the rest is a file whose lines (split at "\n") are shaped in order with one
// carried ShapeState.
//
//   byte 0   c C family (all its languages' keywords), y Python, s shell,
//            p Perl, r Ruby, q SQL, a Pascal, f Fortran, o COBOL; any other
//            byte: the language numbered by its value modulo 21
//
// Checked for every line: the shape is well formed (ShapeCheck.h); a second
// pass gives the same shapes; and in the case-insensitive families (SQL,
// Pascal, Fortran, COBOL) the line in capitals has the same shape (in SQL
// only until a "$" appears: dollar-quote tags are case-sensitive; and not
// on a line that a literal of an earlier line reaches, whose text it keeps). With
// comments found as well: the shape is well formed, the comments lie in the
// line in order and apart, and a pass that records only the token count
// counts the same and ends in the same state. Then the file is translated
// with those comments (TranslateLexed): every entry has its count and shape.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/LexedTranslation.h"
#include "engine/Listing.h"
#include "engine/Shape.h"
#include "engine/StringList.h"
#include "engine/Text.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/ShapeCheck.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// One lexer's choice of keywords: a whole family or one language.
struct Syntax {
    ShapeFamily family;
    std::optional<ShapeLanguage> language;

    void Shape(std::string_view line, ShapeState& state, LineShape& out) const {
        if (language)
            ShapeInto(line, *language, state, out);
        else
            ShapeInto(line, family, state, out);
    }
};

std::string CommentDefect(std::string_view line, const LineShape& s) {
    std::size_t end = 0;
    for (const LineShape::Span& c : s.comments) {
        if (c.begin < end || c.end <= c.begin || c.end > line.size())
            return "comments out of order, empty or beyond the line";
        end = c.end;
    }
    return {};
}

Syntax SyntaxOf(std::uint8_t b) {
    constexpr std::string_view kLetters = "cysprqafo";
    const std::size_t k = kLetters.find(static_cast<char>(b));
    if (k != std::string_view::npos)
        return {static_cast<ShapeFamily>(k), std::nullopt};
    const auto language = static_cast<ShapeLanguage>(b % kShapeLanguageCount);
    return {ShapeFamilyOf(language), language};
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// The same for every input, and building its index is no small part of a
// short input's run: made once.
const std::shared_ptr<const CommentRules>& WholeLineHashRules() {
    static const std::shared_ptr<const CommentRules> rules = [] {
        StringList wholeLine;
        wholeLine.Append("#", 1);
        return CommentRules::Make(nullptr, nullptr, &wholeLine);
    }();
    return rules;
}

bool CaseInsensitive(ShapeFamily family) {
    return family == ShapeFamily::Sql || family == ShapeFamily::Pascal ||
           family == ShapeFamily::Fortran || family == ShapeFamily::Cobol;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Syntax syntax = SyntaxOf(data[0]);
    const ShapeFamily family = syntax.family;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string_view> lines = Lines(text);

    ShapeState state, again, capitals, commented, counted;
    LineShape first, second, upper, withComments, tokensOnly;
    const ShapeSyntax both{family, syntax.language};
    bool compareCapitals = CaseInsensitive(family);
    for (const std::string_view line : lines) {
        if (family == ShapeFamily::Sql && line.find('$') != std::string_view::npos)
            compareCapitals = false;
        // A line that an earlier line's literal reaches keeps that part as
        // text, which capitals change.
        const bool inLiteral = state.InsideConstruct();
        syntax.Shape(line, state, first);
        const std::string defect = testing::ShapeDefect(first);
        Check(defect.empty(), defect);
        Check(state.hereDocs.size() <= 16, "more than 16 pending here-documents");
        syntax.Shape(line, again, second);
        Check(second.shape == first.shape && second.identifiers == first.identifiers &&
                  second.literals == first.literals,
              "a second pass gives another shape");
        ShapeInto(line, both, commented, withComments, ShapeOptions{true, true, true});
        const std::string commentDefect = testing::ShapeDefect(withComments);
        Check(commentDefect.empty(), commentDefect);
        const std::string placeDefect = CommentDefect(line, withComments);
        Check(placeDefect.empty(), placeDefect);
        ShapeInto(line, both, counted, tokensOnly, ShapeOptions{true, false, false});
        Check(tokensOnly.tokens == withComments.tokens &&
                  tokensOnly.comments == withComments.comments &&
                  counted.AtRest() == commented.AtRest(),
              "recording less changes what the lexer reads");
        if (compareCapitals) {
            syntax.Shape(UpperCase(line), capitals, upper);
            Check(inLiteral || upper.shape == first.shape,
                  "the line in capitals has another shape");
        }
    }

    // The file translated with the comments the lexer finds: one count and
    // one shape per entry, the shape the one the lexer gave that line.
    StringList listing;
    listing.LoadFromBytes(text);
    int textColumn = 0;
    try {
        textColumn = PrepareListing(listing);
    } catch (const ConversionError&) {
        return 0;
    }
    DupDetector d(2, false, WholeLineHashRules());
    LexedEntries lexed;
    lexed.withShapes = true;
    TranslateLexed(d, textColumn, listing, 0, -1, both, false, lexed);
    Check(lexed.tokens.size() == static_cast<std::size_t>(d.TranList.Count()) &&
              static_cast<std::size_t>(lexed.shapes.Count()) == lexed.tokens.size() &&
              d.LineCount == d.TranList.Count(),
          "a translated entry without its count or shape");
    for (std::size_t k = 0; k < lexed.tokens.size(); ++k)
        Check(lexed.tokens[k] >= 0 &&
                  (lexed.tokens[k] == 0) == lexed.shapes.Get(static_cast<int>(k)).empty(),
              "a count that is not the shape's");
    return 0;
}
