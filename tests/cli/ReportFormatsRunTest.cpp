// The report formats of a real run over a small tree: several classes, a
// copy in a subfolder, a file name with spaces, markup characters and a byte
// that is not UTF-8, and code that holds "]]>" and a control character. Each
// format is read back by what its consumers use (an XML schema, Python's csv
// module), and -o writes the same bytes as --format.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/cli/CommandOutput.h"
#include "tests/cli/ReportTree.h"

namespace twinscope::clitest {
namespace {

using nlohmann::json;

// A name a shell, Markdown and CSV each find awkward; \xE9 alone is no UTF-8.
const std::string kOddName = "sub/p|pe `q`, \xE9 x.c";
// The same name as every markup format writes it: the byte as \xe9, never
// as U+00E9, which a name "é" would give.
const std::string kOddNameUtf8 = "sub/p|pe `q`, \\xe9 x.c";

// Three classes: f (a.c, sub/b.c), g with "]]>" and \x01 (a.c and the odd
// name), h in all three files.
void WriteTree(const ScratchDir& dir) {
    WriteReportTree(dir, kOddName, " + sizeof \"]]>\x01\"");
}

class ReportFormatsRun : public ::testing::Test {
protected:
    void SetUp() override { WriteTree(dir); }
    CliResult Run(std::vector<std::string> args) {
        // Exact classes: g and h, a line apart in two files, would be one
        // gapped class (GappedRunTest checks each format's mark of that).
        args.insert(args.begin(), {"-q", "--no-git", "--no-settings", "--max-gap", "0"});
        args.emplace_back(".");
        const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", "0"}};
        return RunCli(args, dir.Path(), env);
    }
    ScratchDir dir;
};

TEST_F(ReportFormatsRun, EachFormatReadsBackAsItsConsumersReadIt) {
    struct Case {
        const char* format;
        std::function<void(const std::string& out)> check;
    } cases[] = {
        {"xml",
         [&](const std::string& out) {
             const std::string file = dir.Write("dups.xml", out);
             const auto [status, text] =
                 CommandOutput({"bash", ProjectScript("validate-cpd.sh"), file});
             if (status == 77)
                 std::printf("CPD schema not available, not validated: %s\n", text.c_str());
             else
                 EXPECT_EQ(status, 0) << text;
             EXPECT_EQ(out.find("\x01"), std::string::npos);
             EXPECT_NE(out.find("sizeof \"]]]]><![CDATA[>\xE2\x90\x81\""), std::string::npos);
             EXPECT_NE(out.find("<duplication lines=\"7\" tokens=\"154\">\n"
                                "    <file path=\"./a.c\" line=\"18\" endline=\"24\" column=\"1\" "
                                "endcolumn=\"48\""),
                       std::string::npos)
                 << out;
             EXPECT_NE(out.find("<file path=\"./" + kOddNameUtf8 + "\" line=\"2\" endline=\"7\""),
                       std::string::npos)
                 << out;
             EXPECT_NE(out.find("timestamp=\"1970-01-01T00:00:00.000Z\""), std::string::npos);
         }},
        {"csv",
         [&](const std::string& out) {
             const std::string file = dir.Write("dups.csv", out);
             const auto [status, text] = CommandOutput(
                 {"/usr/bin/python3", "-c",
                  "import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                  "newline=\"\", encoding=\"utf-8\")))))",
                  file});
             ASSERT_EQ(status, 0) << text;
             const json rows = json::parse(text);
             ASSERT_EQ(rows.size(), 1u + 3 + 2 + 2) << text;  // the header and every copy
             EXPECT_EQ(rows[0], json({"class", "fingerprint", "lines", "tokens", "copies", "file",
                                      "first", "last", "state", "gaps"}));
             EXPECT_EQ(rows[1][0], "1");
             EXPECT_EQ(rows[1][2], "7");
             EXPECT_EQ(rows[1][3], "154");
             EXPECT_EQ(rows[1][4], "3");
             EXPECT_EQ(rows[1][8], "");
             EXPECT_EQ(rows[3], json({"1", rows[1][1], "7", "154", "3", "./" + kOddNameUtf8, "9",
                                      "15", "", ""}));
         }},
        {"markdown",
         [&](const std::string& out) {
             EXPECT_EQ(out.substr(0, out.find('\n')),
                       "**Twinscope:** 3 duplicated blocks; 49 of 54 executable lines duplicated "
                       "(90.7%) in 3 files.");
             EXPECT_NE(out.find("| Lines | Copies | Places |\n|---:|---:|---|\n"
                                "| 7 lines | 3 | ./a.c:18-24<br>./sub/b.c:11-17<br>./sub/p\\|pe "
                                "\\`q\\`, \\\\xe9 x.c:9-15 |\n"),
                       std::string::npos)
                 << out;
             EXPECT_EQ(out.find("<details>"), std::string::npos);  // all in the table
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const CliResult r = Run({"--format", c.format});
        ASSERT_EQ(r.status, 0) << r.err;
        c.check(r.out);
    }
}

// One run writes every format at once, each to its file as --format writes
// it alone; standard output keeps its own format.
TEST_F(ReportFormatsRun, SeveralReportsInOneRunEqualSeparateRuns) {
    const std::vector<std::string> formats = {"text", "json",        "sarif", "github",
                                              "xml",  "codeclimate", "csv",   "markdown"};
    std::vector<std::string> args = {"--format", "github"};
    for (const auto& f : formats)
        args.insert(args.end(), {"-o", f + "=out/" + f + ".report"});
    dir.Write("out/keep", "");
    const CliResult all = Run(args);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, Run({"--format", "github"}).out);
    for (const auto& f : formats) {
        // JSON names the run's inputs, which -o does not change.
        EXPECT_EQ(dir.Read("out/" + f + ".report"), Run({"--format", f}).out) << f;
    }
    // "-" is standard output, in place of the default text.
    EXPECT_EQ(Run({"-o", "csv=-"}).out, Run({"--format", "csv"}).out);
}

TEST_F(ReportFormatsRun, MaxResultsKeepsTheLargestClassesWithANote) {
    const CliResult r = Run({"--format", "sarif", "--max-results", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["runs"][0]["results"].size(), 2u);
    EXPECT_EQ(r.err,
              "twinscope-cli: note: SARIF holds the 2 largest of the 3 duplicated blocks "
              "(--max-results)\n");
    EXPECT_EQ(json::parse(Run({"--format", "sarif"}).out)["runs"][0]["results"].size(), 3u);
}

TEST_F(ReportFormatsRun, AReportFileIsNeverAnInputAndFailsAsAWhole) {
    const std::string before = dir.Read("a.c");
    CliResult r = Run({"-o", "xml=a.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "twinscope-cli: cannot write report 'a.c': it is one of the input files\n");
    EXPECT_EQ(dir.Read("a.c"), before);
    r = Run({"-o", "csv=no/such/dir/x.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write report 'no/such/dir/x.csv': "), std::string::npos) << r.err;
}

TEST_F(ReportFormatsRun, ABaselineMarksWhatIsNew) {
    ASSERT_EQ(Run({"--write-baseline", "base.json"}).status, 0);
    dir.Write("sub/d.c", Block("k", 9, " / 3") + "int d1;\n" + Block("k", 9, " / 3"));
    const CliResult csv = Run({"--baseline", "base.json", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",./sub/d.c,1,9,new,\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",./a.c,18,24,known,\r\n"), std::string::npos) << csv.out;

    const CliResult md = Run({"--baseline", "base.json", "--format", "markdown"});
    EXPECT_NE(md.out.find("; 1 new against the baseline.\n"), std::string::npos) << md.out;
    EXPECT_NE(md.out.find("#### New against the baseline\n\n| Lines | Copies | State | Places |\n"
                          "|---:|---:|---|---|\n| 9 lines | 2 | new | ./sub/d.c:1-9<br>"
                          "./sub/d.c:11-19 |\n"),
              std::string::npos)
        << md.out;
}

}  // namespace
}  // namespace twinscope::clitest
