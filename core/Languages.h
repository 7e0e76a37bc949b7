// Comment rules per language, built into the program from the bundled
// example settings, for runs without a settings file: each file gets the
// rules that its row in the table of languages (engine/SourceLanguages.h)
// names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

namespace twinscope {

struct Language {
    std::string name;         // "c-like", "hash-comment", ...: the --lang NAME
    std::string description;  // the names of its rows, for --list-langs: "Python, Shell, ..."
    std::vector<std::string> patterns;  // its rows' "*.c" and whole names ("Makefile"), in order
    // Comment rules and natural mode; the threshold of a set is never used.
    StartupSettings rules;
};

// Every built-in set, in the order --list-langs shows them.
const std::vector<Language>& BuiltInLanguages();

// The set of the row of path (SourceLanguageForFile: its file name, a-z case
// aside); nullptr for a file of no known language.
const Language* LanguageForFile(std::string_view path);

// The set named name (exactly, or without regard to a-z case); nullptr when
// there is none. "none" is not a set: callers handle it.
const Language* FindLanguage(std::string_view name);

// The set a file gets when no settings file is in force: the one --lang
// names (lang as given; ParseOptions has checked it), none for "--lang none",
// else the set of its name's ending.
const Language* ChosenLanguage(const std::optional<std::string>& lang, std::string_view path);

// What --list-langs prints: one line per set with its endings.
std::string LanguageListText();

}  // namespace twinscope
