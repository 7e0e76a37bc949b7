/*
 * Turns the bundled settings files into a table of comment rules and tells which set a file or a
 * --lang name gets. The table is built whole on first use and does not change afterwards, so the
 * pointers handed out stay good while the program runs. A file name goes through LanguageForFile
 * to an index of endings and whole names that points into this table; a set name is searched for
 * in the table itself. ChosenLanguage picks between the two ways.
 */
#include "cli/Languages.h"

#include <algorithm>
#include <unordered_map>

#include "app/core/IniFile.h"
#include "cli/BuiltInSettings.h"
#include "engine/StringList.h"
#include "engine/Text.h"

namespace twinscope::cli {

namespace {

// The text after "; label:" on the first such comment line of a settings
// file, blanks around it removed; empty when there is none. The labels are
// for this table only: the settings reader skips comment lines.
std::string HeaderField(std::string_view bytes, std::string_view label) {
    StringList lines;
    lines.LoadFromBytes(bytes);
    for (const auto& line : lines.Entries()) {
        const std::string_view text = StripView(line.text);
        if (!text.starts_with(';'))
            continue;
        const std::string_view rest = StripView(text.substr(1));
        // The length test comes first so that the ':' is looked up inside the line. For the label
        // Endings, "; endings: *.c *.h" yields "*.c *.h", while "; Endings" without a colon is
        // passed over.
        if (rest.size() > label.size() && rest[label.size()] == ':' &&
            SameTextIgnoringCase(rest.substr(0, label.size()), label)) {
            return std::string(StripView(rest.substr(label.size() + 1)));
        }
    }
    return {};
}

// Splits at runs of white space. Blanks at either end yield no empty words, and an empty field
// gives an empty list.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhite(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsWhite(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// The same bytes are read twice: description and endings come from comment lines, the rules from
// the parsed settings.
Language ReadLanguage(const BuiltInSettingsFile& file) {
    Language language;
    language.name = std::string(file.name);
    language.description = HeaderField(file.bytes, "Languages");
    language.patterns = Words(HeaderField(file.bytes, "Endings"));
    IniFile ini;
    ini.Parse(file.bytes);
    ReadSettings(ini, language.rules);
    language.rules.threshold = 0;  // -t or the default decides
    return language;
}

// Changes A to Z alone, whatever the locale; the bytes of UTF-8 letters stay as they are.
std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?[\\") != std::string_view::npos;
}

bool IsEndingPattern(std::string_view s) {
    return s.starts_with("*.") && !HasWildcard(s.substr(2));
}

// File name to set, without regard to a-z case. The patterns are "*.ext"
// or whole names, looked up in tables: the lookup runs once per file of a
// tree, and fnmatch over every pattern would cost more than reading small
// files. The first set of a name wins.
class EndingIndex {
public:
    explicit EndingIndex(const std::vector<Language>& languages) {
        for (const auto& language : languages) {
            for (const auto& pattern : language.patterns) {
                const std::string lower = LowerCase(pattern);
                if (IsEndingPattern(lower)) {
                    // The tables keep pointers to the caller's elements, so that vector must
                    // outlive the index and must not grow. A pattern with other wildcards enters
                    // neither table.
                    byExtension_.try_emplace(lower.substr(2), &language);
                } else if (!HasWildcard(lower)) {
                    byName_.try_emplace(lower, &language);
                }
            }
        }
    }

    const Language* Find(std::string_view name) const {
        const std::string lower = LowerCase(name);
        // A whole name beats an ending. "Main.CPP" becomes "main.cpp"; unless that is listed as a
        // whole name, the "cpp" after the last dot decides.
        if (const auto it = byName_.find(lower); it != byName_.end())
            return it->second;
        if (const auto dot = lower.rfind('.'); dot != std::string::npos) {
            if (const auto it = byExtension_.find(lower.substr(dot + 1)); it != byExtension_.end())
                return it->second;
        }
        return nullptr;
    }

private:
    std::unordered_map<std::string, const Language*> byExtension_;
    std::unordered_map<std::string, const Language*> byName_;
};

const EndingIndex& Index() {
    static const EndingIndex index(BuiltInLanguages());
    return index;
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
    const auto slash = path.rfind('/');
    return Index().Find(slash == std::string_view::npos ? path : path.substr(slash + 1));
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
    // "none" is compared exactly and gives nullptr, the same answer as for a file of no known
    // language.
    return *lang == "none" ? nullptr : FindLanguage(*lang);
}

std::string LanguageListText() {
    std::size_t width = 0;
    for (const auto& language : BuiltInLanguages())
        width = std::max(width, language.name.size());
    std::string text;
    for (const auto& language : BuiltInLanguages()) {
        // Pads to the longest name plus two blanks: with a longest name of 12 characters, a name
        // of 6 gets 12 + 2 - 6 = 8. The width is at least each name's size, so the unsigned
        // subtraction cannot wrap.
        text += language.name + std::string(width + 2 - language.name.size(), ' ') +
                language.description + ":";
        for (const auto& pattern : language.patterns)
            text += " " + pattern;
        text += "\n";
    }
    return text;
}

}  // namespace twinscope::cli
