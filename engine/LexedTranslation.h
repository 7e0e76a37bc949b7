// Code-mode translation whose comments a shape lexer finds: a comment marker
// inside a string or character literal, a raw string, a here-document, a
// text block or a template literal is text, as the language reads it, where
// marker rules would cut the line there ("https://...", "text/*"). The same
// pass gives each translated line its tokens and, when asked, its shape.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Shape.h"
#include "engine/StringList.h"

namespace twinscope {

// What the lexer saw in each entry of a translated list.
struct LexedEntries {
    static constexpr int kNotLexed = -1;
    bool withShapes = false;  // set by the caller: keep the shapes as well
    // Per entry: its token count, or kNotLexed for an entry no lexer read
    // (translated by marker rules, or a header taken as it is).
    std::vector<int> tokens;
    // withShapes: per entry its shape (ShapeInto's), empty where not lexed;
    // in the blocks of a StringList, since a run may hold millions.
    StringList shapes;
    // The entries of import lines (ImportRule of the file's language), in
    // order: a caller that leaves them out of copies gives each a class of
    // its own.
    std::vector<int> imports;

    void AppendNotLexed(std::size_t count);
    void AppendAll(LexedEntries&& other);
};

// d.TranslateListing(textColumn, listing, firstRow, endRow) in code mode,
// with the comments that the lexer of syntax finds in place of d's block and
// appended rules. What is left of a line is its tokens as the lexer cut
// them, one blank apart, each as written (a string keeps its inner blanks):
// "a=b" and "a = b" are one text, and two lines of different tokens never
// are. A line of which some byte is in no token, comment or blank, or holds a
// control byte as a token of its own, is compacted as code mode compacts it.
// d's whole-line rules still apply, to a line that begins outside every
// literal and comment, except to the preprocessor directives of a language
// that has them (SourceLanguage::directives), which are code; such a line is
// lexed all the same, so that a block comment it leaves open goes on (a
// "#define" ending in "/*"), while a literal it leaves open is dropped. The
// import lines of the language (SourceLanguage::imports) are listed in
// out.imports. The rows are one file: the lexer starts afresh at firstRow,
// and whatever is open at endRow ends there. With firstRowAsText, firstRow
// (a joined listing's header "0 NAME") is not lexed but only compacted.
// Appends to d.TranList and, for each entry, to out; sets d's TextColumn,
// LineNoWidth, TextStart and LineCount as TranslateListing does. Linear in
// the bytes of the rows, whatever they hold; long files are lexed in pieces
// on up to d.Jobs threads, with the result of one pass.
void TranslateLexed(DupDetector& d, int textColumn, const StringList& listing, int firstRow,
                    int endRow, const ShapeSyntax& syntax, bool firstRowAsText, LexedEntries& out);

}  // namespace twinscope
