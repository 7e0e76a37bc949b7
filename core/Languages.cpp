/*
 * Builds one set of comment rules per bundled settings file and finds the set for a path or a
 * name. Rows of the language table are joined to the files by name: a row belongs to the set whose
 * name equals its commentRules. The sets are built on first use in a static vector that stays
 * unchanged afterwards, so the pointers handed out remain valid while the program runs.
 */
#include "core/Languages.h"

#include <algorithm>

#include "core/BuiltInSettings.h"
#include "core/IniFile.h"
#include "engine/SourceLanguages.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// The set of one bundled settings file: its rules, and the names and
// patterns of the table's rows that take them.
Language ReadLanguage(const BuiltInSettingsFile& file) {
    Language language;
    language.name = std::string(file.name);
    for (const SourceLanguage& row : SourceLanguages()) {
        if (row.commentRules != file.name)
            continue;
        // The separator is empty for the first row, so two rows give "Python, Shell" with no
        // leading comma.
        language.description += (language.description.empty() ? "" : ", ") + std::string(row.name);
        for (const std::string_view pattern : PatternsOf(row))
            language.patterns.emplace_back(pattern);
    }
    IniFile ini;
    ini.Parse(file.bytes);
    ReadSettings(ini, language.rules);
    language.rules.threshold = 0;  // -t or the default decides
    return language;
}

}  // namespace

const std::vector<Language>& BuiltInLanguages() {
    static const std::vector<Language> languages = [] {
        std::vector<Language> all;
        for (const auto& file : BuiltInSettingsFiles())
            all.push_back(ReadLanguage(file));
        return all;
    }();
    return languages;
}

const Language* LanguageForFile(std::string_view path) {
    // The set of each row of the table, by the row's place in it.
    static const std::vector<const Language*> setOfRow = [] {
        std::vector<const Language*> sets;
        for (const SourceLanguage& row : SourceLanguages()) {
            const auto& all = BuiltInLanguages();
            const auto it = std::find_if(all.begin(), all.end(), [&](const Language& language) {
                return language.name == row.commentRules;
            });
            // A row without a matching set still adds an entry, nullptr, so that positions here
            // agree with those in the table.
            sets.push_back(it == all.end() ? nullptr : &*it);
        }
        return sets;
    }();
    const SourceLanguage* row = SourceLanguageForFile(path);
    // The subtraction needs row to point into the table's own storage; the fourth row then gives
    // 3.
    return row ? setOfRow[static_cast<std::size_t>(row - SourceLanguages().data())] : nullptr;
}

const Language* FindLanguage(std::string_view name) {
    for (const auto& language : BuiltInLanguages()) {
        if (SameTextIgnoringCase(language.name, name))
            return &language;
    }
    return nullptr;
}

const Language* ChosenLanguage(const std::optional<std::string>& lang, std::string_view path) {
    if (!lang)
        return LanguageForFile(path);
    // An unknown name also ends as nullptr, just like "none", so the caller cannot tell them apart
    // here.
    return *lang == "none" ? nullptr : FindLanguage(*lang);
}

std::string LanguageListText() {
    std::size_t width = 0;
    for (const auto& language : BuiltInLanguages())
        width = std::max(width, language.name.size());
    std::string text;
    for (const auto& language : BuiltInLanguages()) {
        // width is the longest name, so the padding is at least 2: names of 6 and 12 bytes get 8
        // and 2 spaces, and both descriptions start after 14 bytes.
        text += language.name + std::string(width + 2 - language.name.size(), ' ') +
                language.description + ":";
        for (const auto& pattern : language.patterns)
            text += " " + pattern;
        text += "\n";
    }
    return text;
}

}  // namespace twinscope
