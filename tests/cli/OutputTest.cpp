#include "cli/Output.h"

#include <gtest/gtest.h>

#include "cli/Analysis.h"
#include "core/ListingRows.h"
#include "core/MultiFile.h"
#include "core/Report.h"
#include "engine/StringList.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/FirstDifference.h"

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

long long EngineRunEnd(const AnalysisResult& r, int length, std::string_view start) {
    const std::string end = r.detector->RunEndLineNo(length, start);
    return end.empty() ? -1 : std::stoll(end);
}

// The place of a copy as the text of its match line names it: the field's
// value, the engine's run end, and the listing rows that carry both.
CopyPlace PlaceNamedBy(const AnalysisResult& r, int length, std::string_view field) {
    CopyPlace place;
    place.first = LineNumberValue(field).value_or(-1);
    place.last = EngineRunEnd(r, length, field);
    const auto firstRow = RowOfLineNumber(r.listing, place.first);
    const auto lastRow = RowOfLineNumber(r.listing, place.last);
    if (!firstRow || !lastRow)
        return place;
    if (const auto span = FileSpanOfRows(r.rows, *firstRow, *lastRow)) {
        place.file = span->file;
        place.fileFirst = span->firstLine;
        place.lastFile = span->lastFile;
        place.fileLast = span->lastLine;
    }
    return place;
}

void ExpectSamePlace(const CopyPlace& got, const CopyPlace& want, const std::string& what) {
    EXPECT_EQ(got.file, want.file) << what;
    EXPECT_EQ(got.first, want.first) << what;
    EXPECT_EQ(got.last, want.last) << what;
    EXPECT_EQ(got.fileFirst, want.fileFirst) << what;
    EXPECT_EQ(got.lastFile, want.lastFile) << what;
    EXPECT_EQ(got.fileLast, want.fileLast) << what;
}

TEST(CopyLocator, PlacesAreThoseTheMatchLinesName) {
    // Joined files with comments, so that listing lines without a translated
    // line lie between the copies, and a copy runs across a header.
    clitest::ScratchDir dir;
    std::string example;
    {
        StringList lines;
        lines.LoadFromFile(std::string(TWINSCOPE_SOURCE_DIR) + "/resources/examples/example.c");
        for (const auto& e : lines.Entries())
            example.append(e.text).append("\n");
    }
    AnalysisRequest in;
    in.files = {dir.Write("a.c", example), dir.Write("b.c", "// b\n" + example + "/* end */\n")};
    in.multiFileRun = true;
    in.threshold = 2;
    StartupSettings settings;
    settings.blockCommentRules = StringList{"/* */"};
    settings.appendedCommentRules = StringList{"//"};
    in.rules.settings = &settings;
    // With the classes the rows of the entries come with the result; without
    // them the locator finds them itself.
    for (const bool classes : {true, false}) {
        in.cloneClasses = classes;
        const AnalysisResult r = Analyse(in);
        ASSERT_FALSE(r.matchPairs.empty());
        ASSERT_EQ(r.tranRows.empty(), !classes);
        const MatchLineWriter writer(*r.detector);
        const CopyLocator locator(r, writer);
        for (const MatchPair& pair : r.matchPairs) {
            std::string line;
            writer.Append(line, pair);
            const MatchLineParts parts = ParseMatchLine(line);
            ASSERT_EQ(parts.length, pair.length) << line;
            ExpectSamePlace(locator.Place(pair.length, pair.first),
                            PlaceNamedBy(r, pair.length, parts.first), line);
            ExpectSamePlace(locator.Place(pair.length, pair.second),
                            PlaceNamedBy(r, pair.length, parts.second), line);
        }
        // Runs from every line, of lengths that fit and that do not.
        const int count = r.detector->LineCount;
        for (int entry = 0; entry < count; ++entry) {
            for (int length : {1, 3, count - 1, count, count + 1}) {
                ASSERT_EQ(locator.Place(length, entry).last,
                          EngineRunEnd(r, length, writer.Field(entry)))
                    << "entry " << entry << " length " << length;
            }
        }
    }
}

TEST(PairOutputs, AreTheSameOnAnyNumberOfThreads) {
    // Files of equal lines: a match at every distance, tens of thousands of
    // them, so that the outputs are formatted in many pieces and batches.
    clitest::ScratchDir dir;
    std::string equalLines;
    for (int k = 0; k < 11000; ++k)
        equalLines += "x = 1;\n";
    for (const char* name : {"a.c", "b.c", "c.c"})
        dir.Write(name, equalLines);
    const std::vector<std::vector<std::string>> outputs{
        {"--format", "json", "--with-pairs"},
        {"--format", "matches", "--report", "r.txt"},
        {"--report", "r.txt"},
    };
    for (const auto& output : outputs) {
        std::string firstOut;
        std::string firstReport;
        for (const char* jobs : {"1", "3", "8"}) {
            std::vector<std::string> args{"-q", "-t", "2", "-j", jobs, "a.c", "b.c", "c.c"};
            args.insert(args.end(), output.begin(), output.end());
            const clitest::CliResult r = clitest::RunCli(args, dir.Path());
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string report = output.back() == "r.txt" ? dir.Read("r.txt") : "";
            if (firstOut.empty() && firstReport.empty()) {
                firstOut = r.out;
                firstReport = report;
                // More lines than two batches of report pieces on three threads.
                const auto lines = std::count(r.out.begin(), r.out.end(), '\n') +
                                   std::count(report.begin(), report.end(), '\n');
                ASSERT_GT(lines, 30000) << output.back();
            }
            EXPECT_TRUE(r.out == firstOut) << output.back() << " -j " << jobs << ": "
                                           << testing::FirstDifference(r.out, firstOut);
            EXPECT_TRUE(report == firstReport) << output.back() << " -j " << jobs << ": "
                                               << testing::FirstDifference(report, firstReport);
        }
    }
}

}  // namespace
}  // namespace twinscope::cli
