// File names in the text-like outputs: reversible, so that two names never
// read alike, whatever bytes they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TextEscapes.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

using cli::CsvField;
using cli::MarkdownText;
using cli::NameText;
using cli::XmlText;

TEST(NameText, EscapesTheBackslashControlsAndBytesThatAreNoUtf8) {
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"plain/file.c", "plain/file.c"},
        {"a\\nb.c", "a\\\\nb.c"},
        {"a\nb.c", "a\\nb.c"},
        {"tab\there\x01\x7f", "tab\\there\\x01\\x7f"},
        {"\xff.c", "\\xff.c"},
        {"\xc3\xbf.c", "\xc3\xbf.c"},          // ÿ stays
        {"\xe2\x90\x81.c", "\xe2\x90\x81.c"},  // the picture of \x01 stays
        {"cut\xc3", "cut\\xc3"},               // a sequence cut short
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},   // a surrogate's bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameText(c.name), c.text) << c.text;
}

// Pairs that read alike before: a name with the escape written out and one
// with the byte, a byte that is no UTF-8 and the character of its value, a
// control character and its picture.
TEST(NameText, NamesThatReadAlikeBeforeStayApartInEveryMarkup) {
    const std::pair<std::string, std::string> pairs[] = {
        {"a\\nb.c", "a\nb.c"},        {"\\xff.c", "\xff.c"}, {"\xff.c", "\xc3\xbf.c"},
        {"\x01.c", "\xe2\x90\x81.c"}, {"a b.c", "a\tb.c"},
    };
    for (const auto& [one, other] : pairs) {
        const std::string a = NameText(one);
        const std::string b = NameText(other);
        EXPECT_NE(a, b) << a;
        EXPECT_NE(XmlText(a), XmlText(b)) << a;
        EXPECT_NE(MarkdownText(a), MarkdownText(b)) << a;
        EXPECT_NE(CsvField(a), CsvField(b)) << a;
    }
}

TEST(NameText, TheTextOutputNamesEachFileApart) {
    ScratchDir dir;
    const std::string block = "int a = 1;\nint b = 2;\nint c = 3;\nint d = 4;\nint e = 5;\n";
    dir.Write("a\\nb.c", block);
    dir.Write("a\nb.c", block);
    const CliResult r =
        RunCli({"-q", "--no-settings", "--min-tokens", "0", "a\\nb.c", "a\nb.c"}, dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  a\\\\nb.c:1-5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  a\\nb.c:1-5\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace twinscope::clitest
