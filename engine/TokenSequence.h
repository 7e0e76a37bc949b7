// Token sequences: the files of a listing cut into the tokens of their
// languages, by the shape lexer that finds their comments, so that copies
// can be matched whatever their line breaks: a function re-wrapped, a dense
// block of few lines, a copy that begins in the middle of a line.
//
// Each distinct token text is one class (with shapes, every identifier,
// number and literal is its placeholder), so the sequence of classes goes
// through the suffix-array engine as line classes do (FindCloneClasses).
// Per token the sequence keeps three integers and a class, no text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/CommentRules.h"
#include "engine/Shape.h"
#include "engine/StringList.h"

namespace twinscope {

// The rows of one file in a prepared listing, and how to read them.
struct TokenFile {
    int firstRow = 0;  // listing rows [firstRow, endRow), a joined listing's header left out
    int endRow = 0;
    ShapeSyntax syntax;
    // The whole-line rules of the file's comment set: a row that begins
    // outside every literal and comment and matches one gives no tokens, as
    // in the per-language line translation. nullptr: none.
    const CommentRules* rules = nullptr;
};

struct TokenSequenceInput {
    const StringList* listing = nullptr;  // prepared; each row's text from textColumn on
    int textColumn = 1;
    std::vector<TokenFile> files;  // in listing order
    bool shape = false;            // identifiers, numbers and literals as placeholders
    // Per listing row: true where the row's tokens join no copy (ignore
    // markers). nullptr or empty: every row takes part.
    const std::vector<bool>* ignoredRows = nullptr;
    // Import lines (the ImportRule of each file's language) join copies;
    // else their tokens are left out as an ignored row's are.
    bool keepImports = false;
    int jobs = 1;  // threads; the sequence is the same for any number
};

// Where a token lies in its row's text: bytes [begin, end).
struct TokenColumns {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

struct TokenSequence {
    // Per token its class. Classes below classTexts.size() are token texts;
    // every file is followed by a sentinel of a class of its own, and every
    // token of an ignored row or an import line left out has one too, so no
    // repeat reaches across a file's end or into such a row.
    std::vector<int> classes;
    std::vector<int> rows;  // per token its listing row; -1 for a sentinel
    std::vector<TokenColumns> columns;
    // The text of each token class: a part of the listing, or with shapes a
    // placeholder (kIdentifierMark, ...). Views into the listing.
    std::vector<std::string_view> classTexts;

    bool IsToken(std::size_t k) const { return rows[k] >= 0; }
};

TokenSequence BuildTokenSequence(const TokenSequenceInput& input);

}  // namespace twinscope
