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
// only until a "$" appears: dollar-quote tags are case-sensitive).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Shape.h"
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

    ShapeState state, again, capitals;
    LineShape first, second, upper;
    bool compareCapitals = CaseInsensitive(family);
    for (const std::string_view line : lines) {
        if (family == ShapeFamily::Sql && line.find('$') != std::string_view::npos)
            compareCapitals = false;
        syntax.Shape(line, state, first);
        const std::string defect = testing::ShapeDefect(first);
        Check(defect.empty(), defect);
        Check(state.hereDocs.size() <= 16, "more than 16 pending here-documents");
        syntax.Shape(line, again, second);
        Check(second.shape == first.shape && second.identifiers == first.identifiers &&
                  second.literals == first.literals,
              "a second pass gives another shape");
        if (compareCapitals) {
            syntax.Shape(UpperCase(line), capitals, upper);
            Check(upper.shape == first.shape, "the line in capitals has another shape");
        }
    }
    return 0;
}
