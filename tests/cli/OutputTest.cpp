#include "cli/Output.h"

#include <gtest/gtest.h>

#include "cli/Analysis.h"
#include "core/ListingRows.h"
#include "core/MultiFile.h"
#include "core/PlaceLocator.h"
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

// The row that carries a number, by a walk over the listing.
std::optional<int> ScanForRow(const StringList& listing, long long number) {
    for (int row = 0; row < listing.Count(); ++row) {
        if (LeadingNumberOf(listing.Get(row)) == number)
            return row;
    }
    return std::nullopt;
}

// A copy as the text of its match line names it: the field's value, the
// engine's run end, and the place of the listing rows that carry both.
PlaceLocator::NamedCopy CopyNamedBy(const AnalysisResult& r, int length, std::string_view field) {
    PlaceLocator::NamedCopy copy;
    copy.first = LineNumberValue(field).value_or(-1);
    copy.last = EngineRunEnd(r, length, field);
    const auto firstRow = ScanForRow(r.listing, copy.first);
    const auto lastRow = ScanForRow(r.listing, copy.last);
    if (firstRow && lastRow) {
        copy.place =
            PlaceLocator(nullptr, &r.rows).PlaceOfRows(*firstRow, *lastRow).value_or(CopyPlace{});
    }
    return copy;
}

void ExpectSameCopy(const PlaceLocator::NamedCopy& got, const PlaceLocator::NamedCopy& want,
                    const std::string& what) {
    EXPECT_EQ(got.first, want.first) << what;
    EXPECT_EQ(got.last, want.last) << what;
    EXPECT_EQ(got.place, want.place) << what;
}

TEST(PlaceLocator, CopiesAreThoseTheMatchLinesName) {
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
    // A comment left open at the end of a file hides the next file's header,
    // so that the end of one file and the start of the next are one copy.
    in.files = {dir.Write("a.c", example + "/* open\n"),
                dir.Write("b.c", "closed */\n" + example + "/* open\n"),
                dir.Write("c.c", "// c\nclosed */\n" + example + "/* end */\n")};
    in.multiFileRun = true;
    in.threshold = 2;
    StartupSettings settings;
    settings.blockCommentRules = StringList{"/* */"};
    settings.appendedCommentRules = StringList{"//"};
    in.rules.settings = &settings;
    // With the classes the rows of the entries come with the result; without
    // them the locator finds them itself. Some copy runs across a header.
    for (const bool classes : {true, false}) {
        in.cloneClasses = classes;
        const AnalysisResult r = Analyse(in);
        ASSERT_FALSE(r.matchPairs.empty());
        ASSERT_EQ(r.tranRows.empty(), !classes);
        const MatchLineWriter writer(*r.detector);
        const PlaceLocator locator(&r.listing, &r.rows, r.detector.get(),
                                   classes ? &r.tranRows : nullptr);
        bool across = false;
        for (const MatchPair& pair : r.matchPairs) {
            std::string line;
            writer.Append(line, pair);
            const MatchLineParts parts = ParseMatchLine(line);
            ASSERT_EQ(parts.length, pair.length) << line;
            for (const auto& [entry, field] :
                 {std::pair{pair.first, parts.first}, std::pair{pair.second, parts.second}}) {
                const PlaceLocator::NamedCopy copy = locator.NamedBy(writer, pair.length, entry);
                ExpectSameCopy(copy, CopyNamedBy(r, pair.length, field), line);
                across = across || copy.place.lastFile != copy.place.file;
            }
        }
        EXPECT_TRUE(across);
        // Runs from every line, of lengths that fit and that do not.
        const int count = r.detector->LineCount;
        for (int entry = 0; entry < count; ++entry) {
            for (int length : {1, 3, count - 1, count, count + 1}) {
                ASSERT_EQ(locator.NamedBy(writer, length, entry).last,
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
