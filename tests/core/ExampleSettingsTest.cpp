// The example settings files in resources/settings: each one reads as the
// rules it describes and translates a small sample of its language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "engine/DupDetector.h"
#include "engine/Listing.h"

namespace twinscope {
namespace {

// The directory is made a std::string first, so that + joins text instead of adding pointers.
std::string SettingsPath(const std::string& name) {
    return std::string(TWINSCOPE_SOURCE_DIR) + "/resources/settings/" + name;
}

// One settings file, raw source lines and the entries expected from them. An entry is a line
// number, a space and the remaining text; lines that hold only comments give no entry, so the
// numbers may skip.
struct Sample {
    std::string file;
    std::vector<std::string> source;
    std::vector<std::string> entries;
};

// GoogleTest finds this by argument lookup and prints the file name for a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.file;
}

// Runs a sample through the real steps: settings file, comment rules, detector, prepared listing,
// entries. A fresh detector for each call keeps samples from affecting one another.
std::vector<std::string> Translate(const std::string& file,
                                   const std::vector<std::string>& source) {
    StartupSettings settings;
    ReadSettings(SettingsPath(file), settings);
    // A kind of rule the file does not set becomes a null pointer, as all three do for
    // natural.ini. The others point into settings, which must therefore stay alive and unchanged
    // while Make reads them.
    const auto ptr = [](const std::optional<StringList>& l) { return l ? &*l : nullptr; };
    DupDetector d(
        settings.threshold, settings.naturalLanguage,
        CommentRules::Make(ptr(settings.blockCommentRules), ptr(settings.appendedCommentRules),
                           ptr(settings.wholeLineCommentRules)));
    StringList listing;
    for (const auto& l : source)
        listing.Append(l);
    // This must come before BuildTranList, which needs the column it returns.
    const int textColumn = PrepareListing(listing);
    d.BuildTranList(textColumn, listing);
    std::vector<std::string> out;
    // Each text is built into a string of its own, because the detector that holds the entries is
    // gone once this returns.
    for (const auto& e : d.TranList.Entries())
        out.emplace_back(e.text);
    return out;
}

class ExampleSettings : public ::testing::TestWithParam<Sample> {};

TEST_P(ExampleSettings, TranslatesASampleOfItsLanguage) {
    EXPECT_EQ(Translate(GetParam().file, GetParam().source), GetParam().entries);
}

// Each Sample becomes a test of its own, so a file may appear twice, as cobol.ini does. In the
// Natural sample the label R1. is dropped from its line, the reference (R1.) turns into ($L), and
// the closing END. gives no entry.
INSTANTIATE_TEST_SUITE_P(
    Languages, ExampleSettings,
    ::testing::Values(
        Sample{"c-like.ini",
               {"#include <stdio.h>", "/* Adds two numbers. */", "int add(int a, int b) {",
                "    return a + b; // the sum", "}"},
               {"3 int add(int a, int b) {", "4 return a + b;", "5 }"}},
        Sample{"hash-comment.ini",
               {"# a comment", "def f(x):  # remark", "    return x", "  # indented remark"},
               {"2 def f(x):", "3 return x"}},
        Sample{"sql.ini",
               {"-- header", "SELECT a, /* inline */ b", "FROM t; -- end", "/* multi", "line */"},
               {"2 SELECT a, b", "3 FROM t;"}},
        Sample{"pascal.ini",
               {"{ header }", "begin", "  (* note *) x := 1; // set", "    { open",
                "    still } y := 2;", "end."},
               {"2 begin", "3 x := 1;", "5 y := 2;", "6 end."}},
        Sample{"fortran.ini",
               {"C     COMPUTE THE SUM", "      PROGRAM SUM", "* another comment",
                "c     lower-case comment", "      X = 1.0 ! remark", "      END"},
               {"2 PROGRAM SUM", "5 X = 1.0", "6 END"}},
        // Free form: column 1 is no comment column, so statements beginning
        // with C stay.
        Sample{"fortran-free.ini",
               {"program demo", "  ! a comment", "call report(x) ! remark", "character(len=8) :: c",
                "end program demo"},
               {"1 program demo", "3 call report(x)", "4 character(len=8) :: c",
                "5 end program demo"}},
        // Sequence numbers in columns 1 to 6 become the line numbers, and the
        // indicator column is then the first column of the text.
        Sample{"cobol.ini",
               {"000100 IDENTIFICATION DIVISION.", "000200* A COMMENT LINE",
                "000300 PROGRAM-ID. SAMPLE.", "000400/ PAGE EJECT",
                "000500     DISPLAY 'HI'. *> inline"},
               {"000100 IDENTIFICATION DIVISION.", "000300 PROGRAM-ID. SAMPLE.",
                "000500 DISPLAY 'HI'."}},
        // A sequence area of letters stays in the text: the indicator is in
        // column 7 of it.
        Sample{"cobol.ini",
               {"PROG01 IDENTIFICATION DIVISION.", "PROG02* A COMMENT LINE",
                "PROG03 PROGRAM-ID. SAMPLE.", "PROG04/ PAGE EJECT"},
               {"1 PROG01 IDENTIFICATION DIVISION.", "3 PROG03 PROGRAM-ID. SAMPLE."}},
        Sample{"natural.ini",
               {"0010 DEFINE DATA LOCAL", "0020 * comment", "0030 R1. READ EMPLOYEES BY NAME",
                "0040   DISPLAY NAME (R1.)", "0050 END-READ", "0060 END."},
               {"0010 DEFINE DATA LOCAL", "0030 READ EMPLOYEES BY NAME", "0040 DISPLAY NAME ($L)",
                "0050 END-READ"}}));

TEST(ExampleSettingsFiles, ReadAsTheRulesTheyDescribe) {
    StartupSettings c;
    ReadSettings(SettingsPath("c-like.ini"), c);
    EXPECT_EQ(c.threshold, 5);
    EXPECT_FALSE(c.naturalLanguage);
    // All three are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(c.blockCommentRules && c.appendedCommentRules && c.wholeLineCommentRules);
    // A block rule is one string, the opening and closing marks parted by a space.
    EXPECT_EQ(*c.blockCommentRules, StringList{"/* */"});
    EXPECT_EQ(*c.appendedCommentRules, StringList{"//"});
    ASSERT_EQ(c.wholeLineCommentRules->Count(), 1);
    EXPECT_EQ(c.wholeLineCommentRules->Get(0), "#");
    // The tag is the column the mark must stand in: "#" counts only in column 1.
    EXPECT_EQ(c.wholeLineCommentRules->GetTag(0), 1);

    StartupSettings cobol;
    ReadSettings(SettingsPath("cobol.ini"), cobol);
    ASSERT_TRUE(cobol.wholeLineCommentRules);
    EXPECT_EQ(cobol.wholeLineCommentRules->Get(0), "*");
    // Column 7 follows six columns of sequence area, as in "000200* A COMMENT LINE", where the
    // star is the seventh character.
    EXPECT_EQ(cobol.wholeLineCommentRules->GetTag(0), 7);

    StartupSettings natural;
    ReadSettings(SettingsPath("natural.ini"), natural);
    EXPECT_TRUE(natural.naturalLanguage);
    // The condition is false only if none of the three is set: this file relies on the language
    // flag alone.
    EXPECT_FALSE(natural.blockCommentRules || natural.appendedCommentRules ||
                 natural.wholeLineCommentRules);
}

TEST(ExampleSettingsFiles, EveryFileIsSampledAndSaysWhatItIsFor) {
    // This list is kept by hand and not drawn from the samples above, so a new settings file needs
    // both a Sample and a name here.
    std::set<std::string> sampled{"c-like.ini",  "hash-comment.ini", "sql.ini",   "pascal.ini",
                                  "fortran.ini", "fortran-free.ini", "cobol.ini", "natural.ini"};
    // Directory order is unspecified; a set makes the comparison independent of it.
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TWINSCOPE_SOURCE_DIR) +
                                                                 "/resources/settings")) {
        const std::string name = entry.path().filename().string();
        present.insert(name);
        std::ifstream in(entry.path());
        std::string first;
        std::getline(in, first);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // line begins with "; ". An empty or unreadable file leaves first empty and fails too.
        EXPECT_EQ(first.rfind("; ", 0), 0u) << name;
    }
    // Equality works both ways: a file without a name in the list fails, and so does a name
    // without a file.
    EXPECT_EQ(present, sampled);
}

}  // namespace
}  // namespace twinscope
