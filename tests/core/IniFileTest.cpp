/*
 * Checks how settings text is cut into sections, keys and values, and how lookups by name answer.
 * Most rules are rows of one table, each parsed on its own and asked for a single value; the tests
 * after it cover listing order, repeated parsing, opening from disk and large inputs. Parsing
 * reports no failure: lines that fit no rule yield no key or section, and only opening a file can
 * fail.
 */
#include "core/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace twinscope {
namespace {

using Names = std::vector<std::string>;

IniFile Parsed(std::string_view bytes) {
    IniFile ini;
    ini.Parse(bytes);
    return ini;
}

struct ValueCase {
    const char* name;
    // A string, not a pointer, because the ZeroByteEndsText row holds a zero byte in its middle,
    // where a C string would stop.
    std::string bytes;
    const char* section;
    const char* key;
    const char* want;  // "<default>" when the lookup must give the default
};

// Names the case in test listings instead of printing the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class IniValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(IniValueTest, ReadsValue) {
    const auto& c = GetParam();
    // The default equals no stored value in the table, so an empty stored value and a failed
    // lookup give different results.
    EXPECT_EQ(Parsed(c.bytes).ReadString(c.section, c.key, "<default>"), c.want);
}

// The first entry wins at both levels: in RepeatedSectionKeysIgnored the second header [a] matches
// [A] without regard to case, so its j is dropped although the first [A] has no j. Quotes go after
// blanks are trimmed, and one pair only: ""x"" becomes "x". Case is ignored for ASCII letters but
// not for the bytes 0xE9 and 0xC9, which name different keys.
const ValueCase kValueCases[] = {
    {"Plain", "[A]\nk=v\n", "A", "k", "v"},
    {"SectionCaseIgnored", "[BlockComment]\nk=v\n", "BLOCKCOMMENT", "k", "v"},
    {"KeyCaseIgnored", "[A]\nMinLines=6\n", "A", "MINLINES", "6"},
    {"BlanksAroundNameAndValue", "[A]\n \t k \t= \t v w \t\n", "A", "k", "v w"},
    {"BlanksInsideBrackets", "[ CONFIG ]\nk=v\n", "config", "k", "v"},
    {"TextAfterBracketIgnored", "[A] ; note\nk=v\n", "A", "k", "v"},
    {"MissingBracketOpensNothing", "[A\nk=v\n", "A", "k", "<default>"},
    {"MissingBracketKeepsSection", "[B]\n[A\nk=v\n", "B", "k", "v"},
    {"MissingBracketIsKeyLine", "[B]\n[x=1\n", "B", "[x", "1"},
    {"BracketAfterEqualsIsHeader", "[x=1]\nk=v\n", "x=1", "k", "v"},
    {"InnerTabKept", "[W]\nHash=#\t1\n", "W", "Hash", "#\t1"},
    {"HashValue", "[W]\nHash=#\n", "W", "Hash", "#"},
    {"SemicolonInValue", "[A]\nk=a ; b\n", "A", "k", "a ; b"},
    {"SplitAtFirstEquals", "[A]\nk==x=y\n", "A", "k", "=x=y"},
    {"EmptyValueIsNoDefault", "[A]\nk=\n", "A", "k", ""},
    {"DoubleQuotesRemoved", "[A]\nk=\" x \"\n", "A", "k", " x "},
    {"SingleQuotesRemoved", "[A]\nk='//'\n", "A", "k", "//"},
    {"OnlyOnePairRemoved", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
    {"QuotesInsideBlanks", "[A]\nk=  'x'  \n", "A", "k", "x"},
    {"MismatchedQuotesKept", "[A]\nk='x\"\n", "A", "k", "'x\""},
    {"LoneQuoteKept", "[A]\nk=\"\n", "A", "k", "\""},
    {"EmptyQuotes", "[A]\nk=''\n", "A", "k", ""},
    {"QuoteOnlyAtOneEnd", "[A]\nk=\"x\n", "A", "k", "\"x"},
    {"CrLfLineEnds", "[A]\r\nk=v\r\nj=w\r\n", "A", "j", "w"},
    {"LoneCrLineEnds", "[A]\rk=v\r", "A", "k", "v"},
    {"Utf8BomDropped", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
    {"FirstValueWins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
    {"FirstEmptyValueWins", "[A]\nk=\nk=2\n", "A", "k", ""},
    {"RepeatedSectionIgnored", "[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "k", "1"},
    {"RepeatedSectionKeysIgnored", "[A]\nk=1\n[a]\nj=3\n", "A", "j", "<default>"},
    {"SemicolonComment", "[A]\n;k=1\n", "A", ";k", "<default>"},
    {"HashCommentAfterBlanks", "[A]\n \t#k=1\n", "A", "#k", "<default>"},
    {"CommentedSectionOpensNothing", "[A]\nk=1\n#[B]\nj=2\n", "A", "j", "2"},
    {"LineWithoutEquals", "[A]\nk\n", "A", "k", "<default>"},
    {"KeyBeforeAnySection", "k=1\n[A]\n", "A", "k", "<default>"},
    {"MissingSection", "[A]\nk=1\n", "B", "k", "<default>"},
    {"MissingKey", "[A]\nk=1\n", "A", "j", "<default>"},
    {"ZeroByteEndsText", std::string("[A]\nk=1\0\nj=2\n", 13), "A", "j", "<default>"},
    {"HighBytesCompareExactly", "[A]\n\xE9=1\n", "A", "\xC9", "<default>"},
    {"HighBytesInName", "[A]\n\xE9=1\n", "a", "\xE9", "1"},
    {"EmptySectionName", "[]\nk=v\n", "", "k", "v"},
};

// Each name becomes part of a test's name, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniValueTest, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, SectionsAndKeysInFileOrder) {
    const IniFile ini = Parsed(
        "; settings\n"
        "[Zeta]\n"
        "b=1\n"
        "a=2\n"
        "B=3\n"  // again: passed over
        "[alpha]\n"
        "[ZETA]\n"  // again: passed over with its keys
        "c=4\n"
        "[Mid]\n"
        "x=\n"
        "noequals\n"
        "=novalue\n");
    // Listed names keep the spelling of the first header, while lookups ignore case.
    EXPECT_EQ(ini.SectionNames(), (Names{"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(ini.KeyNames("zeta"), (Names{"b", "a"}));
    EXPECT_EQ(ini.ReadString("zeta", "b", ""), "1");
    // c=4 follows the repeated [ZETA], so it lands neither there nor in alpha before it.
    EXPECT_EQ(ini.KeyNames("ALPHA"), Names{});
    // An empty value still makes a key; a line without an equals sign or with nothing before it
    // does not.
    EXPECT_EQ(ini.KeyNames("mid"), Names{"x"});
    EXPECT_EQ(ini.KeyNames("none"), Names{});
}

TEST(IniFileTest, ParseReplacesEarlierContent) {
    IniFile ini;
    ini.Parse("[A]\nk=1\n");
    ini.Parse("[B]\nj=2\n");
    EXPECT_EQ(ini.SectionNames(), Names{"B"});
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
}

class IniFileOpenTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes that run at the same time out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("twinscope_ini_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(IniFileOpenTest, OpensByPathAndReportsUnreadableFiles) {
    const auto path = (dir_ / "s.ini").string();
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // Open reads it.
    std::ofstream(path, std::ios::binary) << "[CONFIG]\r\nMINLINES=6\r\n";
    IniFile ini;
    EXPECT_TRUE(ini.Open(path));
    EXPECT_EQ(ini.ReadString("config", "minlines", ""), "6");

    std::string error;
    EXPECT_FALSE(ini.Open((dir_ / "missing.ini").string(), &error));
    EXPECT_NE(error.find("missing.ini: No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(ini.SectionNames().empty());  // the earlier content is gone
    EXPECT_FALSE(ini.Open(dir_.string()));
}

TEST(IniFileTest, GarbageNeverFailsAndStaysFast) {
    // Random bytes, with many "=" and "[" so that keys and sections arise.
    std::mt19937 random(12345);
    const char alphabet[] = "[]=;#'\" \t\r\nabcABC\x01\x7F\x80\xFF";
    std::string bytes;
    for (int i = 0; i < 2'000'000; ++i) {
        // The array's size includes its closing zero; subtracting 1 keeps that byte out of the
        // text, where it would end parsing early.
        bytes += alphabet[random() % (sizeof alphabet - 1)];
    }
    const IniFile ini = Parsed(bytes);
    std::size_t keys = 0;
    for (const auto& s : ini.SectionNames()) {
        for (const auto& k : ini.KeyNames(s)) {
            ini.ReadString(s, k, "");
            ++keys;
        }
    }
    // Without a key found, the loop above would have tested no lookup at all.
    EXPECT_GT(keys, 0u);

    // One section with a great many keys: reading every one of them by name
    // must not take quadratic time.
    std::string many = "[BlockComment]\n";
    for (int i = 0; i < 200'000; ++i) {
        many += 'k';  // not "k" + ...: that trips GCC 12's -Wrestrict at -O3
        many += std::to_string(i);
        many += "=v\n";
    }
    const IniFile big = Parsed(many);
    const auto names = big.KeyNames("blockcomment");
    // k0 to k199999 are all distinct, so none may be dropped as a repeat. Comparing each name with
    // half the list on average would take about 20 billion steps.
    ASSERT_EQ(names.size(), 200'000u);
    for (const auto& k : names)
        ASSERT_EQ(big.ReadString("BLOCKCOMMENT", k, ""), "v");
}

}  // namespace
}  // namespace twinscope
