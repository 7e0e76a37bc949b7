// The import lines of one file (ImportRule in engine/SourceLanguages.h),
// found line by line in order from the tokens the lexer cut each line into.
// A statement spread over lines (Go's "import (", Python's parenthesised
// names, Rust's "use a::{", a JavaScript import list) goes on while its
// brackets are open. Some statements are imports only by what comes at
// their end ("export { a } from 'x'", "const { a } = require('x')"): their
// lines wait until it is known. Private to the engine.
#pragma once

#include <span>
#include <string_view>

#include "engine/Shape.h"
#include "engine/SourceLanguages.h"

namespace twinscope {

class ImportLines {
public:
    // An open statement gives up after this many lines: nothing is an import
    // for that long, and an unclosed bracket must not take the rest of a file.
    static constexpr int kMaxLines = 256;

    ImportLines() = default;
    explicit ImportLines(ImportRule rule) : rule_(rule) {}

    // The next line of code of the file, its tokens as spans of text. Returns
    // how many lines are now known to be import lines: this one and the
    // lines before it that waited (0: none; the waiting ones stay waiting
    // while the statement is open).
    int Take(std::string_view text, std::span<const LineShape::Span> tokens);

    // No statement is open: the next line starts as a file's first does.
    bool AtRest() const { return !open_; }

private:
    enum class Start { No, Import, Maybe };
    Start Begins(std::string_view text, std::span<const LineShape::Span> tokens);
    // Counts the line's brackets and looks for the word that makes a waiting
    // statement an import; true when the statement goes on past this line.
    bool Read(std::string_view text, std::span<const LineShape::Span> tokens);
    int Close();

    ImportRule rule_ = ImportRule::None;
    bool open_ = false;
    bool waiting_ = false;  // an import only once marked_
    bool marked_ = false;
    int depth_ = 0;  // brackets open
    int lines_ = 0;  // of the open statement
    // What marks a waiting statement: "from" after its list, or "= require (".
    std::string_view mark_;
};

}  // namespace twinscope
