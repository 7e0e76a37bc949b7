/*
 * Checks how start-up settings come together from INI text, INI files, command-line parameters and
 * the places where a settings file is looked for. The parsing tests feed text through IniFile into
 * ReadSettings and compare the resulting StartupSettings, with rule lists turned into plain pairs.
 * The tests that need real files or a changed environment share a fixture, which gives each test
 * its own folder and puts the environment variables back afterwards. Many cases start from a value
 * that no correct reading would produce, so that "left alone" and "set to the default" can be told
 * apart.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/IniFile.h"

namespace twinscope {
namespace {

using Rules = std::vector<std::pair<std::string, int>>;  // entry, tag

// Makes a rule list comparable and printable as pairs of text and tag. An absent list stays
// nullopt and does not become an empty one, because the tests tell a missing section from a
// section without keys.
std::optional<Rules> RulesOf(const std::optional<StringList>& list) {
    if (!list)
        return std::nullopt;
    Rules r;
    for (const auto& e : list->Entries())
        r.emplace_back(e.text, e.tag);
    return r;
}

// The threshold is set before reading, so a result of 42 means that ReadSettings left it alone.
StartupSettings FromText(std::string_view text, int threshold = 42) {
    IniFile ini;
    ini.Parse(text);
    StartupSettings s;
    s.threshold = threshold;
    ReadSettings(ini, s);
    return s;
}

struct ThresholdCase {
    const char* minLines;  // nullptr: no such key
    int want;              // starting from 42
};

// Values that are not whole numbers, do not fit an int or are below 1 leave the 42 in place.
// Blanks around the number and a pair of quotes are dropped, and $10 is read as hexadecimal 16.
TEST(ReadSettingsTest, MinLinesSetsThresholdOnlyWhenPositive) {
    const ThresholdCase cases[] = {
        {"6", 6}, {" 7 ", 7},   {"$10", 16}, {"0", 42}, {"-3", 42},    {"abc", 42},
        {"", 42}, {"\"8\"", 8}, {"9x", 42},  {"1", 1},  {nullptr, 42}, {"99999999999", 42},
    };
    for (const auto& c : cases) {
        // The nullptr case leaves the key out altogether, which differs from the "" case, where
        // the key is there with nothing after the equals sign.
        const std::string text =
            c.minLines ? std::string("[CONFIG]\nMINLINES=") + c.minLines + "\n" : "[CONFIG]\n";
        EXPECT_EQ(FromText(text).threshold, c.want) << (c.minLines ? c.minLines : "(none)");
    }
}

TEST(ReadSettingsTest, NaturalModeWords) {
    // The whole value has to match one of the accepted words regardless of case: "YE" and "yes
    // please" do not count as yes, and neither do "1" and "on".
    const std::pair<const char*, bool> cases[] = {
        {"Y", true},    {"y", true},   {"yes", true},         {"True", true},
        {"TRUE", true}, {"N", false},  {"1", false},          {"on", false},
        {"", false},    {"YE", false}, {"yes please", false},
    };
    for (const auto& [value, want] : cases) {
        EXPECT_EQ(FromText(std::string("[language]\nnatural=") + value + "\n").naturalLanguage,
                  want)
            << value;
    }
    // The key decides even against an earlier value: false is written too.
    IniFile ini;
    ini.Parse("[Language]\nNATURAL=no\n");
    StartupSettings s;
    s.naturalLanguage = true;
    ReadSettings(ini, s);
    EXPECT_FALSE(s.naturalLanguage);
}

TEST(ReadSettingsTest, ExampleFileForCLikeSource) {
    const StartupSettings s = FromText(
        "[CONFIG]\r\n"
        "MINLINES=6\r\n"
        "[Language]\r\n"
        "NATURAL=N\r\n"
        "[BlockComment]\r\n"
        "C=/* */\r\n"
        "[AppendedComment]\r\n"
        "CPP=//\r\n"
        "[WholeLineComment]\r\n"
        "Hash=#\t1\r\n",
        0);
    EXPECT_EQ(s.threshold, 6);
    EXPECT_FALSE(s.naturalLanguage);
    // Block and appended rules carry tag 0. Only whole-line rules use the tag, for the column
    // given after the tab: "#\t1" becomes the entry "#" with tag 1.
    EXPECT_EQ(RulesOf(s.blockCommentRules), (Rules{{"/* */", 0}}));
    EXPECT_EQ(RulesOf(s.appendedCommentRules), (Rules{{"//", 0}}));
    EXPECT_EQ(RulesOf(s.wholeLineCommentRules), (Rules{{"#", 1}}));

    // With the comment sections missing, the three lists must stay absent and not become empty.
    const StartupSettings head = FromText("[CONFIG]\nMINLINES=6\n[Language]\nNATURAL=N\n", 0);
    EXPECT_EQ(head.threshold, 6);
    EXPECT_FALSE(head.blockCommentRules);
    EXPECT_FALSE(head.appendedCommentRules);
    EXPECT_FALSE(head.wholeLineCommentRules);
}

TEST(ReadSettingsTest, RuleSectionsInKeyOrderFirstMatchingSectionOnly) {
    const StartupSettings s = FromText(
        "[blockcomment]\n"
        "z={ }\n"
        "a=(* *)\n"
        "Z=<* *>\n"  // the same key again: passed over
        "[APPENDEDCOMMENT]\n"
        "[BLOCKCOMMENT]\n"
        "late=<!-- -->\n"
        "[Appendedcomment]\n"
        "x=--\n");
    // Section and key names match without regard to case. The rules keep the order of the file, z
    // before a, and "late" is not read because it stands in a second section of the same name.
    EXPECT_EQ(RulesOf(s.blockCommentRules), (Rules{{"{ }", 0}, {"(* *)", 0}}));
    // A matching section without keys makes an empty list, not an absent one.
    EXPECT_EQ(RulesOf(s.appendedCommentRules), Rules{});
    // No section of this name is in the text, so the list is absent, unlike the empty list above.
    EXPECT_FALSE(s.wholeLineCommentRules);
}

// The value is split at its first tab into the marker and its column. "a\tb\t3" therefore gives
// "a" and the rest "b\t3", which is no number, so the column falls back to 1. The same fallback
// serves a missing column, 0, negative numbers and numbers beyond int. Quotes go before the split,
// so a quoted tab and 5 give an empty marker at column 5.
TEST(ReadSettingsTest, WholeLineColumns) {
    const std::pair<const char*, std::pair<std::string, int>> cases[] = {
        {"#\t1", {"#", 1}},   {"*\t7", {"*", 7}},       {"C\t0", {"C", 1}},
        {"C\t-3", {"C", 1}},  {"C\tabc", {"C", 1}},     {"C", {"C", 1}},
        {"C\t", {"C", 1}},    {"C\t 7", {"C", 7}},      {"a\tb\t3", {"a", 1}},
        {"\"\t5\"", {"", 5}}, {"REM\t$A", {"REM", 10}}, {"*\t99999999999", {"*", 1}},
    };
    for (const auto& [value, want] : cases) {
        const StartupSettings s = FromText(std::string("[WholeLineComment]\nK=") + value + "\n");
        EXPECT_EQ(RulesOf(s.wholeLineCommentRules), Rules{want}) << value;
    }
}

TEST(ReadSettingsTest, NaturalModeIgnoresCommentSections) {
    const StartupSettings s = FromText(
        "[Language]\nNATURAL=yes\n[BlockComment]\nC=/* */\n[AppendedComment]\nA=//\n"
        "[WholeLineComment]\nH=#\n");
    EXPECT_TRUE(s.naturalLanguage);
    EXPECT_FALSE(s.blockCommentRules);
    EXPECT_FALSE(s.appendedCommentRules);
    EXPECT_FALSE(s.wholeLineCommentRules);
}

// A list that is already set wins over the file's section, so a caller can fill in rules before
// reading the settings.
TEST(ReadSettingsTest, ExistingListIsNotReplaced) {
    IniFile ini;
    ini.Parse("[BlockComment]\nC=/* */\n");
    StartupSettings s;
    s.blockCommentRules = StringList{"{ }"};
    ReadSettings(ini, s);
    EXPECT_EQ(RulesOf(s.blockCommentRules), (Rules{{"{ }", 0}}));
}

// A temporary folder for files, and the environment restored afterwards.
class SettingsFileTest : public testing::Test {
protected:
    // The process id and the test name in the folder name keep tests that run at the same time in
    // separate processes out of each other's files.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("twinscope_settings_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* v = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer that getenv
            // returned. nullopt records a variable that was not set, which must be unset again and
            // not restored as an empty string.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(dir_);
    }
    // Creates missing parent folders, so names such as "bin/twinscope" work. The stream is a
    // temporary that closes at the end of its statement, so the bytes are in the file before the
    // path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsFileTest, ReadsFileByPath) {
    StartupSettings s;
    // The byte order mark in front of the first section must not hide that section from the
    // reader.
    ReadSettings(Write("t.ini", "\xEF\xBB\xBF[CONFIG]\r\nMINLINES=8\r\n"), s);
    EXPECT_EQ(s.threshold, 8);
}

TEST_F(SettingsFileTest, UnreadableOrGarbageFilesFallBackToDefaults) {
    // The fixed seed gives the same million bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage;
    for (int i = 0; i < 1'000'000; ++i)
        garbage += static_cast<char>(random() % 256);
    const std::string paths[] = {
        Path("missing.ini"),
        dir_.string(),
        Write("garbage.ini", garbage),
        Write("empty.ini", ""),
        // "[CONFIG" opens no section; the first NATURAL is the one read.
        Write("bad.ini", "[CONFIG\nMINLINES=5\nMINLINES\n=5\n[Language]]\nNATURAL==Y\nNATURAL=Y\n"),
    };
    for (const auto& path : paths) {
        // A fresh object for each path keeps one file's values from showing up in the next one's
        // checks.
        StartupSettings s;
        ReadSettings(path, s);
        EXPECT_EQ(s.threshold, 0) << path;
        EXPECT_FALSE(s.naturalLanguage) << path;
        EXPECT_FALSE(s.blockCommentRules) << path;
        EXPECT_FALSE(s.appendedCommentRules) << path;
        EXPECT_FALSE(s.wholeLineCommentRules) << path;
    }
}

TEST_F(SettingsFileTest, CommandLineParameters) {
    const std::string in = Write("in.txt", "x\n");
    const std::string other = Write("other.txt", "y\n");
    // Each case starts from threshold -1 and an empty file name. An expected -1 thus means that no
    // T= parameter was taken, while 0 means that one was taken and its value was negative,
    // unreadable or too large. A file name is replaced only when the new one names an existing
    // file.
    struct Case {
        const char* name;
        std::vector<std::string> params;
        int threshold;
        std::string file;
    } cases[] = {
        {"LowerCasePrefixes", {"t=12", "f=" + in}, 12, in},
        {"NegativeIsZero", {"T=-4"}, 0, ""},
        {"NotANumber", {"T=abc"}, 0, ""},
        {"NothingAfterEquals", {"T="}, 0, ""},
        {"SpaceBeforeNumber", {"T= 7"}, 7, ""},
        {"TabBeforeNumber", {"T=\t7"}, 0, ""},
        {"Hexadecimal", {"T=0x10"}, 16, ""},
        {"BeyondInt", {"T=99999999999"}, 0, ""},
        {"LaterThresholdWins", {"T=4", "T=9"}, 9, ""},
        {"MissingFileIgnored", {"F=" + Path("missing.txt")}, -1, ""},
        {"MissingFileKeepsEarlier", {"F=" + in, "F=" + Path("missing.txt")}, -1, in},
        {"LaterFileWins", {"F=" + in, "f=" + other}, -1, other},
        {"DirectoryIgnored", {"F=" + dir_.string()}, -1, ""},
        {"EmptyNameIgnored", {"F="}, -1, ""},
        {"OtherFormsIgnored", {"T", "-t", "X=3", "TT=4", " T=5", in}, -1, ""},
    };
    for (const auto& c : cases) {
        int threshold = -1;
        std::string file;
        ParseCommandLine(c.params, threshold, file);
        EXPECT_EQ(threshold, c.threshold) << c.name;
        EXPECT_EQ(file, c.file) << c.name;
        // A parameter is read by ParseCommandLine or left to the front end.
        for (const std::string& p : c.params) {
            // A parameter counts as read by its form alone: T=abc and the F= of a missing file do
            // so too, although they bring no usable value. The OtherFormsIgnored case holds
            // nothing but parameters of other forms.
            const bool read = std::string(c.name) != "OtherFormsIgnored";
            EXPECT_EQ(IsThresholdOrFileParameter(p), read) << c.name << " " << p;
        }
    }
}

TEST(SettingsPathTest, BesideTheProgramInBothForms) {
    struct Case {
        const char* program;
        bool caseInsensitive;
        const char* want;
    } cases[] = {
        {"C:\\Tools\\Dup.exe", true, "C:\\TOOLS\\DUP.INI"},
        {"/opt/Tools.EXE.d/bin/dup.exe", true, "/OPT/TOOLS.EXE.D/BIN/DUP.INI"},
        {"/opt/tools.EXEC/bin/twinscope", true, "/OPT/TOOLS.EXEC/BIN/TWINSCOPE.INI"},
        {"C:\\Tools.exe\\Dup", true, "C:\\TOOLS.EXE\\DUP.INI"},
        {"/usr/bin/twinscope", true, "/USR/BIN/TWINSCOPE.INI"},
        {"/opt/\xE9t\xE9/dup.exe", true, "/OPT/\xE9T\xE9/DUP.INI"},
        {"/opt/tools.exe.d/bin/Dup.exe", false, "/opt/tools.exe.d/bin/Dup.ini"},
        {"/opt/tools.EXEC/bin/twinscope", false, "/opt/tools.EXEC/bin/twinscope.ini"},
        {"/opt/dup.exe/twinscope", false, "/opt/dup.exe/twinscope.ini"},
        {"/opt/Dup.ExE", false, "/opt/Dup.ini"},
        {"/opt/dup.exe", false, "/opt/dup.ini"},
        {"/opt/.exe", false, "/opt/.ini"},
        {"exe", false, "exe.ini"},
        {"/opt/dup.exex", false, "/opt/dup.exex.ini"},
        {"/opt/dup.exe.bak", false, "/opt/dup.exe.bak.ini"},
        {"/usr/bin/twinscope", false, "/usr/bin/twinscope.ini"},
        {"/usr/bin/Twin.ex", false, "/usr/bin/Twin.ex.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsPathBesideProgram(c.program, c.caseInsensitive), c.want) << c.program;
    }
    // Without the second argument the path keeps its case here.
    EXPECT_EQ(SettingsPathBesideProgram("/usr/bin/twinscope"), "/usr/bin/twinscope.ini");
}

// XDG_CONFIG_HOME is used only when it holds an absolute path. Empty and relative values fall back
// to .config under HOME, and a slash at the end of HOME is not doubled.
TEST_F(SettingsFileTest, UserSettingsPathFollowsXdgAndHome) {
    struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        const char* want;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/twinscope/twinscope.ini"},
        {"", "/home/u", "/home/u/.config/twinscope/twinscope.ini"},
        {nullptr, "/home/u", "/home/u/.config/twinscope/twinscope.ini"},
        {"relative/cfg", "/home/u", "/home/u/.config/twinscope/twinscope.ini"},
        {nullptr, "/home/u/", "/home/u/.config/twinscope/twinscope.ini"},
        {"/x/cfg", nullptr, "/x/cfg/twinscope/twinscope.ini"},
    };
    for (const auto& c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(UserSettingsPath(), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }

    // Without HOME the password database names the home folder.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const passwd* pw = getpwuid(getuid());
    // An ASSERT and not an EXPECT, because the next line reads through the pointer.
    ASSERT_NE(pw, nullptr);
    std::string home = pw->pw_dir;
    // Trims the slash as the function is expected to do for "/home/u/", so that the comparison
    // also holds for an account whose home folder is written with one.
    if (!home.empty() && home.back() == '/')
        home.pop_back();
    EXPECT_EQ(UserSettingsPath(), home + "/.config/twinscope/twinscope.ini");
}

TEST_F(SettingsFileTest, LocateTriesBesideTheProgramThenTheUserFile) {
    // Points the user's settings into the temporary folder, so that a real settings file of
    // whoever runs the test cannot be found.
    setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
    const std::string program = Write("bin/twinscope", "");
    EXPECT_EQ(LocateSettingsFile(program), std::nullopt);

    const std::string user = Write("cfg/twinscope/twinscope.ini", "");
    EXPECT_EQ(LocateSettingsFile(program), user);
    // With an empty program path there is no place beside the program to try, and the user file is
    // still found.
    EXPECT_EQ(LocateSettingsFile(""), user);

    std::filesystem::create_directories(Path("bin/twinscope.ini"));  // a folder is no file
    EXPECT_EQ(LocateSettingsFile(program), user);
    std::filesystem::remove(Path("bin/twinscope.ini"));

    const std::string beside = Write("bin/twinscope.ini", "");
    EXPECT_EQ(LocateSettingsFile(program), beside);
    // The program itself need not exist. The path with .EXE is never written, yet it leads to the
    // same bin/twinscope.ini.
    EXPECT_EQ(LocateSettingsFile(Path("bin/twinscope.EXE")), beside);
}

TEST_F(SettingsFileTest, FileExistsMeansExistingNonDirectory) {
    EXPECT_TRUE(FileExists(Write("f", "")));
    EXPECT_FALSE(FileExists(dir_.string()));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(""));
    // The link itself exists but its target does not, so the check has to follow links.
    std::filesystem::create_symlink(Path("missing"), Path("dangling"));
    EXPECT_FALSE(FileExists(Path("dangling")));
}

}  // namespace
}  // namespace twinscope
