#include "cli/Output.h"

#include <gtest/gtest.h>

#include "app/core/Report.h"
#include "cli/Analysis.h"
#include "engine/StringList.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

TEST(JsonString, EscapesAndKeepsValidUtf8) {
    struct Case {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"src/a.c", R"("src/a.c")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"t\tn\nr\r\x01\x7f", R"("t\tn\nr\r\u0001\u007f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a
        // surrogate; each byte becomes the character of its value.
        {"\xE9", "\"\xC3\xA9\""},
        {"\xE2\x82", "\"\xC3\xA2\xC2\x82\""},
        {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.bytes), c.json) << c.bytes;
    }
}

long long EngineRunEnd(const AnalysisResult& r, int length, const std::string& start) {
    const std::string end = r.detector->RunEndLineNo(length, start);
    return end.empty() ? -1 : std::stoll(end);
}

TEST(CopyLocator, LastLinesAreTheEnginesRunEnds) {
    // Joined files with comments, so that listing lines without a translated
    // line lie between the copies.
    clitest::ScratchDir dir;
    std::string example;
    {
        StringList lines;
        lines.LoadFromFile(std::string(TWINSCOPE_SOURCE_DIR) + "/resources/examples/example.c");
        for (const auto& e : lines.Entries())
            example.append(e.text).append("\n");
    }
    AnalysisInput in;
    in.files = {dir.Write("a.c", example), dir.Write("b.c", "// b\n" + example + "/* end */\n")};
    in.multiFileRun = true;
    in.threshold = 2;
    StartupSettings settings;
    settings.blockCommentRules = StringList{"/* */"};
    settings.appendedCommentRules = StringList{"//"};
    in.settings = &settings;
    const AnalysisResult r = Analyse(in);
    ASSERT_FALSE(r.matchLines.empty());

    const CopyLocator locator(r);
    for (const auto& line : r.matchLines) {
        const MatchLineParts parts = ParseMatchLine(line);
        for (const std::string* start : {&parts.first, &parts.second}) {
            EXPECT_EQ(locator.Place(parts.length, *start).last,
                      EngineRunEnd(r, parts.length, *start))
                << line;
        }
    }
    // Starts that begin no run: every listing line (comment lines among
    // them), with a run that fits and one longer than the rest of the list.
    const int width = r.detector->LineNoWidth;
    for (int row = 0; row < r.listing.Count(); ++row) {
        const std::string start(r.listing.Get(row).substr(0, static_cast<std::size_t>(width)));
        for (int length : {1, 3, r.detector->LineCount - 1, r.detector->LineCount + 1}) {
            ASSERT_EQ(locator.Place(length, start).last, EngineRunEnd(r, length, start))
                << start << " length " << length;
        }
    }
}

}  // namespace
}  // namespace twinscope::cli
