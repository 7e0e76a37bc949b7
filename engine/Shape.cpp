/*
 * Each ShapeInto clears the caller's LineShape, settles on a family and a vocabulary, and runs a
 * LineLexer built for that one line. What must outlive the line is kept in state, so a file's
 * lines have to be passed in order with the same state.
 */
#include "engine/Shape.h"

#include "engine/internal/ShapeLexer.h"
#include "engine/internal/ShapeVocabulary.h"

namespace twinscope {

void ShapeInto(std::string_view line, ShapeLanguage language, ShapeState& state, LineShape& out) {
    out.Clear();
    shape::LineLexer(line, ShapeFamilyOf(language), shape::VocabularyOf(language), state, out)
        .Run();
}

void ShapeInto(std::string_view line, ShapeFamily family, ShapeState& state, LineShape& out) {
    out.Clear();
    shape::LineLexer(line, family, shape::VocabularyOf(family), state, out).Run();
}

void ShapeInto(std::string_view line, const ShapeSyntax& syntax, ShapeState& state, LineShape& out,
               const ShapeOptions& options) {
    out.Clear();
    const shape::Vocabulary& vocabulary = syntax.language ? shape::VocabularyOf(*syntax.language)
                                                          : shape::VocabularyOf(syntax.family);
    // A set language decides both vocabulary and family, and syntax.family counts only without
    // one: language Cpp beside family Python is still read as CFamily.
    const ShapeFamily family = syntax.language ? ShapeFamilyOf(*syntax.language) : syntax.family;
    shape::LineLexer(line, family, vocabulary, state, out, options).Run();
}

LineShape ShapeOf(std::string_view line, ShapeLanguage language, ShapeState& state) {
    LineShape out;
    ShapeInto(line, language, state, out);
    return out;
}

LineShape ShapeOf(std::string_view line, ShapeFamily family, ShapeState& state) {
    LineShape out;
    ShapeInto(line, family, state, out);
    return out;
}

}  // namespace twinscope
