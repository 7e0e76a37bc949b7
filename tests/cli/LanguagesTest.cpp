// The built-in comment rules per language: which set a file name gets, that
// the table of languages is the one source of the walk, the rules and the
// shapes, and that the sets are the bundled settings files, byte for byte.
#include "core/Languages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cli/Options.h"
#include "core/BuiltInSettings.h"
#include "core/FileWalk.h"
#include "core/Settings.h"
#include "engine/Shape.h"
#include "engine/SourceLanguages.h"
#include "engine/Text.h"

namespace twinscope::cli {
namespace {

// The path of the source tree is compiled in, so the tests that read this folder need the tree in
// place at run time.
const std::string kSettingsFolder = std::string(TWINSCOPE_SOURCE_DIR) + "/resources/settings";

// Turns the null that stands for no set into an empty string, so that a table row can state that
// case as a plain "".
std::string SetOf(std::string_view path) {
    const Language* language = LanguageForFile(path);
    return language ? language->name : "";
}

// The rows are names only and no such files are created. "trailing." has a dot with nothing after
// it, and "python.py/" has nothing after its last slash, so neither may find a set.
TEST(Languages, FileNamesFindTheSetOfTheirEnding) {
    const std::pair<const char*, const char*> cases[] = {
        {"main.c", "c-like"},
        {"src/lib/Widget.hpp", "c-like"},
        {"OLD.C", "c-like"},  // endings ignore letter case
        {"a.h++", "c-like"},
        {"web/app.tsx", "c-like"},
        {"tool.py", "hash-comment"},
        {"Makefile", "hash-comment"},  // a whole name
        {"sub/dir/makefile", "hash-comment"},
        {"schema.SQL", "sql"},
        {"unit.pp", "pascal"},
        {"legacy.f", "fortran"},
        {"LEGACY.FOR", "fortran"},
        {"modern.f90", "fortran-free"},
        {"modern.F08", "fortran-free"},
        {"PAYROLL.CBL", "cobol"},
        {"copy/rec.cpy", "cobol"},
        {"lib/PROG.NSP", "natural"},
        // No set: no ending, unknown endings, an ending that is not the last.
        {"README", ""},
        {"notes.txt", ""},
        {"main.c.orig", ""},
        {"trailing.", ""},
        {"Makefile.am", ""},
        // Only the file name counts, not the folders.
        {"src.c/README", ""},
        {"python.py/", ""},
    };
    for (const auto& [path, set] : cases)
        EXPECT_EQ(SetOf(path), set) << path;
}

// One row of the table decides all about its files: the default walk takes
// them, and they get the row's comment rules and shape lexer in any letter
// case. Nothing else decides: every default pattern, set and shape language
// comes from rows, so adding a language is adding a row.
TEST(Languages, EachRowGivesItsFilesTheWalkTheRulesAndTheShapes) {
    std::vector<std::string> rowPatterns;
    std::set<ShapeLanguage> shapes;
    for (const SourceLanguage& row : SourceLanguages()) {
        const Language* set = FindLanguage(row.commentRules);
        ASSERT_NE(set, nullptr) << row.name << " names no settings file";
        ASSERT_EQ(set->name, row.commentRules) << row.name;
        if (row.shape)
            shapes.insert(*row.shape);
        for (const std::string_view pattern : PatternsOf(row)) {
            rowPatterns.emplace_back(pattern);
            const std::string base = pattern.starts_with("*.")
                                         ? "file" + std::string(pattern.substr(1))
                                         : std::string(pattern);
            EXPECT_TRUE(MatchesAny(DefaultIncludes(), base, "src/" + base)) << base;
            for (const std::string& path : {"src/" + base, UpperCase("src/" + base)}) {
                EXPECT_EQ(SetOf(path), set->name) << path;
                EXPECT_EQ(ShapeLanguageForFile(path), row.shape) << path;
            }
        }
    }
    EXPECT_EQ(DefaultIncludes(), rowPatterns);
    std::vector<std::string> listed;
    for (const Language& language : BuiltInLanguages()) {
        EXPECT_FALSE(language.patterns.empty()) << language.name << " is the set of no row";
        listed.insert(listed.end(), language.patterns.begin(), language.patterns.end());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(rowPatterns.begin(), rowPatterns.end());
    EXPECT_EQ(listed, rowPatterns);
    EXPECT_EQ(shapes.size(), kShapeLanguageCount) << "a shape lexer that no file reaches";
}

// The owner map lives across the outer loop, so a pattern is checked against those of every set
// before it and against the earlier ones of its own set.
TEST(Languages, EachEndingBelongsToOneSetAndEachSetSaysWhatItIsFor) {
    std::map<std::string, std::string> owner;
    for (const auto& language : BuiltInLanguages()) {
        EXPECT_FALSE(language.description.empty()) << language.name;
        EXPECT_FALSE(language.patterns.empty()) << language.name;
        EXPECT_EQ(language.rules.threshold, 0) << language.name;
        for (const auto& pattern : language.patterns) {
            // The lookup knows "*.ext" and whole names, nothing else.
            const std::string rest = pattern.starts_with("*.") ? pattern.substr(2) : pattern;
            // "*.c" leaves "c" and "Makefile" stays whole. A bare "*." leaves nothing and "*.c?"
            // leaves a wildcard, so both fail.
            EXPECT_FALSE(rest.empty() || rest.find_first_of("*?[\\") != std::string::npos)
                << pattern << " in " << language.name;
            // Upper case makes "*.c" and "*.C" collide, as they would in a lookup that ignores
            // case. On a duplicate emplace keeps the old entry, so the message can name the set
            // that had the pattern first.
            const auto [it, added] = owner.emplace(UpperCase(pattern), language.name);
            EXPECT_TRUE(added) << pattern << " in " << language.name << " and " << it->second;
        }
    }
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so it shows up as a difference in the comparison, not as an error of its own.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program carries every settings file of the source tree as it is, so
// the rules live in the .ini files alone.
TEST(Languages, TheSetsAreTheBundledSettingsFiles) {
    // Every entry of the folder counts by its stem, whatever its ending, so a stray file there
    // fails the test too. Comparing whole sets catches both a file that was not built in and a
    // built-in one that is gone from the folder.
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(kSettingsFolder))
        onDisk.insert(entry.path().stem().string());
    std::set<std::string> builtIn;
    for (const auto& file : BuiltInSettingsFiles()) {
        builtIn.insert(std::string(file.name));
        EXPECT_EQ(file.bytes, ReadBytes(kSettingsFolder + "/" + std::string(file.name) + ".ini"))
            << file.name;
    }
    EXPECT_EQ(builtIn, onDisk);

    // The loop below starts from the languages, so it alone would not notice a settings file that
    // gave no language.
    ASSERT_EQ(BuiltInLanguages().size(), BuiltInSettingsFiles().size());
    for (const auto& language : BuiltInLanguages()) {
        // Fresh settings in each round keep the rules of one file from leaking into the next
        // comparison.
        StartupSettings fromFile;
        ReadSettings(kSettingsFolder + "/" + language.name + ".ini", fromFile);
        EXPECT_EQ(language.rules.naturalLanguage, fromFile.naturalLanguage) << language.name;
        EXPECT_EQ(language.rules.blockCommentRules, fromFile.blockCommentRules) << language.name;
        EXPECT_EQ(language.rules.appendedCommentRules, fromFile.appendedCommentRules)
            << language.name;
        EXPECT_EQ(language.rules.wholeLineCommentRules, fromFile.wholeLineCommentRules)
            << language.name;
    }
}

// README's table of sets, "| `name` | `*.c *.h ...` ... |", names each
// set's endings in the order --list-langs shows them.
TEST(Languages, TheReadmeTableListsTheEndingsOfEachSet) {
    std::istringstream readme(ReadBytes(std::string(TWINSCOPE_SOURCE_DIR) + "/README.md"));
    std::map<std::string, std::string> rows;
    for (std::string line; std::getline(readme, line);) {
        if (!line.starts_with("| `"))
            continue;
        const std::size_t nameEnd = line.find("` | `", 3);
        if (nameEnd == std::string::npos)
            continue;
        const std::size_t patternsEnd = line.find('`', nameEnd + 5);
        rows.emplace(line.substr(3, nameEnd - 3),
                     line.substr(nameEnd + 5, patternsEnd - nameEnd - 5));
    }
    for (const Language& language : BuiltInLanguages()) {
        std::string patterns;
        for (const auto& pattern : language.patterns)
            patterns += (patterns.empty() ? "" : " ") + pattern;
        ASSERT_TRUE(rows.contains(language.name)) << language.name;
        EXPECT_EQ(rows[language.name], patterns) << language.name;
    }
}

TEST(Languages, NamesAreFoundWithoutRegardToCase) {
    ASSERT_NE(FindLanguage("fortran-free"), nullptr);
    EXPECT_EQ(FindLanguage("fortran-free")->name, "fortran-free");
    // This compares pointers: both spellings must lead to the same object, not to an equal copy.
    EXPECT_EQ(FindLanguage("C-Like"), FindLanguage("c-like"));
    // Only a whole name counts: not a file ending, a prefix or a name with a space after it.
    // "none" is no set either; it has a meaning only in ChosenLanguage.
    for (const char* name : {"none", "", "c", "fortran-", "c-like "})
        EXPECT_EQ(FindLanguage(name), nullptr) << name;
}

// Without a value the file name decides. A set's name wins over the ending and also serves files
// without one, while "none" gives null even for "a.c".
TEST(Languages, LangForcesOneSetOrNone) {
    const struct {
        std::optional<std::string> lang;
        const char* path;
        const char* set;
    } cases[] = {
        {std::nullopt, "a.py", "hash-comment"},
        {std::nullopt, "README", ""},
        {"sql", "a.py", "sql"},
        {"SQL", "README", "sql"},
        {"none", "a.c", ""},
    };
    for (const auto& c : cases) {
        const Language* language = ChosenLanguage(c.lang, c.path);
        EXPECT_EQ(language ? language->name : "", c.set) << c.lang.value_or("-") << " " << c.path;
    }
}

// The text and the sets are walked in step, so the lines must come in the order of
// BuiltInLanguages.
TEST(Languages, TheListHasOneLinePerSetWithItsEndings) {
    std::istringstream list(LanguageListText());
    std::string line;
    for (const auto& language : BuiltInLanguages()) {
        ASSERT_TRUE(std::getline(list, line));
        EXPECT_TRUE(line.starts_with(language.name + "  ")) << line;
        EXPECT_NE(line.find(language.description + ":"), std::string::npos) << line;
        // The space before the pattern keeps the end of a longer word from passing for it.
        EXPECT_TRUE(line.ends_with(" " + language.patterns.back())) << line;
    }
    // One more read must fail, or the list has a line that belongs to no set.
    EXPECT_FALSE(std::getline(list, line)) << line;
}

}  // namespace
}  // namespace twinscope::cli
