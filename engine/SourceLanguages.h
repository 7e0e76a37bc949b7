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

struct SourceLanguage {
    std::string_view name;  // "C++", as --list-langs shows it
    // The built-in comment rules of its files: the name of a bundled settings
    // file ("c-like", "hash-comment", "sql", ...), which the command line reads.
    std::string_view commentRules;
    std::optional<ShapeLanguage> shape;  // nullopt: its lines keep their text for shapes
    // Endings ("*.cpp") and whole file names ("Makefile"), one blank apart, no
    // other wildcards; each belongs to one row, letter case aside.
    std::string_view patterns;
};

// Every row, grouped by comment rules.
std::span<const SourceLanguage> SourceLanguages();

// The patterns of a row, in their order.
std::vector<std::string_view> PatternsOf(const SourceLanguage& language);

// The row of the file name of path (the part after its last '/'), without
// regard to a-z case: a whole name first, else the ending after its last '.'
// (".sh" has the ending "sh", as the pattern "*.sh" takes it). nullptr for
// any other name. Cheap enough to call for every line.
const SourceLanguage* SourceLanguageForFile(std::string_view path);

}  // namespace twinscope
