// The languages known by their file names, in one table: the command line's
// default file walk, its built-in comment rules per file and the shape lexer
// of a file all come from it, so that adding a language is adding a row.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Shape.h"

namespace twinscope {

// Which lines of a language's files are imports (package, import, using,
// include and use lines), left out of copies in the per-language translation.
enum class ImportRule {
    None,
    Java,      // "import" and "package" lines: Java, Kotlin, Scala, Swift
    Go,        // "import" (and its "import ( ... )" block) and "package" lines
    CSharp,    // "using" directives, not "using (...)" or "using var x" statements
    Python,    // "import" and "from ... import" (with parenthesised names)
    CInclude,  // "#include", "#import", "#include_next"; Objective-C's "@import"
    Rust,      // "use" (with "use a::{...};" over lines) and "extern crate"
    Php,       // "use" lines
    Script,    // "import ... from", "export ... from" and "x = require(...)" lines
};

struct SourceLanguage {
    std::string_view name;  // "C++", as --list-langs shows it
    // The built-in comment rules of its files: the name of a bundled settings
    // file ("c-like", "hash-comment", "sql", ...), which the command line reads.
    std::string_view commentRules;
    std::optional<ShapeLanguage> shape;  // nullopt: its lines keep their text for shapes
    // Endings ("*.cpp") and whole file names ("Makefile"), one blank apart, no
    // other wildcards; each belongs to one row, letter case aside.
    std::string_view patterns;
    ImportRule imports = ImportRule::None;
    // Its "#word" lines are preprocessor directives: code (#if, #define) or,
    // with ImportRule::CInclude, imports, where the comment rules would drop them.
    bool directives = false;
};

// Every row, grouped by comment rules.
std::span<const SourceLanguage> SourceLanguages();

// The first row whose shape lexer is language's; nullptr for none.
const SourceLanguage* SourceLanguageOf(ShapeLanguage language);

// The patterns of a row, in their order.
std::vector<std::string_view> PatternsOf(const SourceLanguage& language);

// The row of the file name of path (the part after its last '/'), without
// regard to a-z case: a whole name first, else the ending after its last '.'
// (".sh" has the ending "sh", as the pattern "*.sh" takes it). nullptr for
// any other name. Cheap enough to call for every line.
const SourceLanguage* SourceLanguageForFile(std::string_view path);

}  // namespace twinscope
