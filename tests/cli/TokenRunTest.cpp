// twinscope-cli --tokens: copies found by their tokens whatever their line
// breaks, comments and blanks, placed with columns, never joined across
// files, with --min-tokens as the threshold; the line-mode outputs refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/cli/CommandOutput.h"

namespace twinscope::clitest {
namespace {

using nlohmann::json;

// 14 lines, 76 tokens.
const char* const kFunction =
    "int sum_values(int *values, int count)\n"
    "{\n"
    "    int total = 0;\n"
    "    for (int i = 0; i < count; ++i) {\n"
    "        if (values[i] > 0) {\n"
    "            total += values[i] * 2;\n"
    "        } else {\n"
    "            total -= values[i];\n"
    "        }\n"
    "    }\n"
    "    if (total > 1000)\n"
    "        total = 1000;\n"
    "    return total;\n"
    "}\n";
// The same tokens in 4 lines, with comments and other blanks.
const char* const kRewrapped =
    "int sum_values(int *values, int count) { /* re-wrapped */ int total = 0;\n"
    "  for (int i = 0; i < count; ++i) { if (values[i] > 0) { total += values[i] * 2; }\n"
    "\telse {total-=values[i];} }   // no braces below\n"
    "  if (total > 1000) total = 1000; return total; }\n";

// Statements "aK = K ;" of distinct names: tokens statements x 4 tokens,
// no run of two of them repeating inside.
std::string Statements(int count, const std::string& name = "a") {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += name + std::to_string(k) + " = " + std::to_string(k) + "; ";
    return text;
}

class TokenRun : public ::testing::Test {
protected:
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "--no-settings", "--tokens"});
        return RunCli(args, dir.Path());
    }
    json Json(std::vector<std::string> args) {
        args.insert(args.begin(), {"--format", "json"});
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out.empty() ? "{}" : r.out);
    }
    ScratchDir dir;
};

TEST_F(TokenRun, ARewrappedFunctionIsOneClassOfTheWholeFunction) {
    dir.Write("a.c", kFunction);
    dir.Write("b.c", std::string("/* copied */\n") + kRewrapped);
    const CliResult r = Run({"a.c", "b.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "76 tokens (4-14 lines), 2 copies  [" + r.out.substr(r.out.find('[') + 1, 16) +
                         "]\n"
                         "  a.c:1:1-14:1\n"
                         "  b.c:2:1-5:49\n\n")
        << r.out;
    // Lines see only part of it: the re-wrapped lines differ.
    const CliResult lines = RunCli({"-q", "--no-settings", "a.c", "b.c"}, dir.Path());
    EXPECT_EQ(lines.out, "") << lines.out;
}

TEST_F(TokenRun, ADenseCopyOfFewLinesIsFound) {
    // 90 tokens on 3 lines: under any line threshold.
    const std::string dense =
        Statements(8) + "\n" + Statements(7, "b") + "\n" + Statements(7, "c") + "stop;\n";
    dir.Write("a.c", "int before[1]\n" + dense);
    dir.Write("b.c", "void other(void);\n" + dense + "int after;\n");
    const json result = Json({"a.c", "b.c"});
    EXPECT_EQ(result["tokens"], true);
    ASSERT_EQ(result["classes"].size(), 1u) << result.dump(2);
    const json& c = result["classes"][0];
    EXPECT_EQ(c["length"], 90);
    EXPECT_EQ(c["copies"][0]["startLine"], 2);
    EXPECT_EQ(c["copies"][0]["endLine"], 4);
    EXPECT_EQ(c["copies"][1]["startLine"], 2);
    EXPECT_EQ(c["copies"][1]["endLine"], 4);
}

TEST_F(TokenRun, ACopyThatStartsMidLineHasItsColumns) {
    const std::string run = Statements(13);  // 52 tokens, "a0 = 0; ... a12 = 12; "
    // Byte columns, a tab counting one: the copy begins after "  int k[2]\t"
    // (12), after "    y(1);  " (12) and at the start of a line (1), and
    // ends at the last ";" of the run. (The blanks that begin the first
    // file cut nothing from the lines of the others.)
    dir.Write("a.c", "  int k[2]\t" + run + "\n");
    dir.Write("b.c", "void f(void) {\n    y(1);  " + run + "z(2);\n}\n");
    dir.Write("c.c", run + "w(3);\n");
    const json result = Json({"a.c", "b.c", "c.c"});
    ASSERT_EQ(result["classes"].size(), 1u) << result.dump(2);
    const json& copies = result["classes"][0]["copies"];
    ASSERT_EQ(copies.size(), 3u) << result.dump(2);
    const int runBytes = static_cast<int>(run.size()) - 1;  // without its last blank
    EXPECT_EQ(copies[0]["startColumn"], 12);
    EXPECT_EQ(copies[0]["endColumn"], 11 + runBytes);
    EXPECT_EQ(copies[1]["startLine"], 2);
    EXPECT_EQ(copies[1]["startColumn"], 12);
    EXPECT_EQ(copies[1]["endColumn"], 11 + runBytes);
    EXPECT_EQ(copies[2]["startColumn"], 1);
    EXPECT_EQ(copies[2]["endColumn"], runBytes);
    // The same places in the text and SARIF (whose end column is the one after).
    const CliResult text = Run({"a.c", "b.c", "c.c"});
    EXPECT_NE(text.out.find("  a.c:1:12-1:" + std::to_string(11 + runBytes) + "\n"),
              std::string::npos)
        << text.out;
    const json sarif = json::parse(Run({"--format", "sarif", "a.c", "b.c", "c.c"}).out);
    const json& region =
        sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"];
    EXPECT_EQ(region["startColumn"], 12) << region;
    EXPECT_EQ(region["endColumn"], 12 + runBytes) << region;
}

// SARIF counts columns in UTF-16 code units, the other outputs in bytes.
TEST_F(TokenRun, SarifColumnsCountUtf16CodeUnits) {
    // 9 tokens; U+1F600 is 4 bytes and 2 units, "\xC3\xA9" 2 bytes and 1 unit:
    // 19 bytes, 16 units.
    const std::string copy = "x = f(\"\xF0\x9F\x98\x80\xC3\xA9\", b);";
    const struct {
        std::string file;
        std::string before;
        int byteStart;
        int unitStart;
    } cases[] = {
        {"a.c", "/* \xC3\xA9 */ ", 10, 9},
        {"b.c", "int k; ", 8, 8},
        // A lone byte and a cut sequence count one unit a byte.
        {"c.c", "/* \xFF\xE2\x82 \xC3\xA9 */ ", 14, 13},
    };
    std::vector<std::string> files{"--min-tokens", "9"};
    for (const auto& c : cases) {
        dir.Write(c.file, c.before + copy + "\n");
        files.push_back(c.file);
    }
    const json result = Json(files);
    ASSERT_EQ(result["classes"].size(), 1u) << result.dump(2);
    files.insert(files.begin(), {"--format", "sarif"});
    const CliResult sarifRun = Run(files);
    ASSERT_EQ(sarifRun.status, 0) << sarifRun.err;
    const json run = json::parse(sarifRun.out)["runs"][0];
    EXPECT_EQ(run["columnKind"], "utf16CodeUnits");
    const json& found = run["results"][0];
    std::vector<json> locations{found["locations"][0]};
    for (const json& related : found["relatedLocations"])
        locations.push_back(related);
    ASSERT_EQ(locations.size(), 3u) << found.dump(2);
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& c = cases[k];
        const json& copyPlace = result["classes"][0]["copies"][k];
        EXPECT_EQ(copyPlace["file"], c.file);
        EXPECT_EQ(copyPlace["startColumn"], c.byteStart) << c.file;
        EXPECT_EQ(copyPlace["endColumn"], c.byteStart + 18) << c.file;
        const json& physical = locations[k]["physicalLocation"];
        EXPECT_EQ(physical["artifactLocation"]["uri"], c.file);
        EXPECT_EQ(physical["region"]["startColumn"], c.unitStart) << c.file;
        EXPECT_EQ(physical["region"]["endColumn"], c.unitStart + 16) << c.file;
    }
    const auto [status, output] = CommandOutput(
        {"bash", ProjectScript("validate-sarif.sh"), dir.Write("columns.sarif", sarifRun.out)});
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
}

TEST_F(TokenRun, TokensNeverJoinAcrossFiles) {
    // The end of a.c and the start of b.c make 60 tokens one after the
    // other in the listing; c.c holds them together.
    const std::string first = Statements(8);        // 32 tokens
    const std::string second = Statements(7, "b");  // 28 tokens
    dir.Write("a.c", "x1\n" + first + "\n");
    dir.Write("b.c", second + "\ny1\n");
    dir.Write("c.c", "x2\n" + first + "\n" + second + "\ny2\n");
    EXPECT_EQ(Json({"a.c", "b.c", "c.c"})["classes"].size(), 0u);
    // With a lower floor each half is a class of its own.
    const json halves = Json({"--min-tokens", "20", "a.c", "b.c", "c.c"});
    ASSERT_EQ(halves["classes"].size(), 2u) << halves.dump(2);
    for (const json& c : halves["classes"]) {
        EXPECT_TRUE(c["length"] == 32 || c["length"] == 28) << c;
        EXPECT_EQ(c["copies"].size(), 2u) << c;
    }
}

TEST_F(TokenRun, MinTokensIsTheThresholdAndTheLineThresholdPlaysNoPart) {
    struct Case {
        int tokens;     // of the copy: statements of 4 and "done;" (2)
        int minTokens;  // --min-tokens
        bool found;
    } cases[] = {
        {50, 50, true},
        {50, 51, false},
        {49, 50, false},
        {49, 49, true},
    };
    for (const Case& c : cases) {
        // 50 = 12 x 4 + 2; 49 = 11 x 4 + 5 ("done(1);").
        const std::string body =
            c.tokens == 50 ? Statements(12) + "done;" : Statements(11) + "done(1);";
        dir.Write("a.c", "x1 " + body + " y1\n");
        dir.Write("b.c", "x2 " + body + " y2\n");
        const json result =
            Json({"-t", "99", "--min-tokens", std::to_string(c.minTokens), "a.c", "b.c"});
        SCOPED_TRACE(std::to_string(c.tokens) + " tokens, --min-tokens " +
                     std::to_string(c.minTokens));
        ASSERT_EQ(result["classes"].size(), c.found ? 1u : 0u) << result.dump(2);
        if (c.found) {
            EXPECT_EQ(result["classes"][0]["length"], c.tokens);
        }
    }
}

TEST_F(TokenRun, CommentsBlanksAndIgnoredRegionsTakeNoPart) {
    const std::string run = Statements(14);
    dir.Write("a.c", "x1\n" + run + "\n");
    // The same tokens, broken by comments, other blanks and a preprocessor
    // line, which the c-like rules take as a whole-line comment.
    std::string broken = "x2\n";
    for (int k = 0; k < 14; ++k) {
        broken += "a" + std::to_string(k) + "\t=  " + std::to_string(k) +
                  (k % 3 == 0   ? " /* note */ ;\n"
                   : k % 3 == 1 ? "; // note\n"
                                : ";\n#define Q\n");
    }
    dir.Write("b.c", broken);
    const json result = Json({"a.c", "b.c"});
    ASSERT_EQ(result["classes"].size(), 1u) << result.dump(2);
    EXPECT_EQ(result["classes"][0]["length"], 56);
    EXPECT_EQ(result["classes"][0]["copies"][1]["endLine"], 2 + 14 + 4 - 1);

    // Between ignore markers the tokens join no copy.
    dir.Write("b.c", "// twinscope:ignore-start\n" + broken + "// twinscope:ignore-end\n");
    EXPECT_EQ(Json({"a.c", "b.c"})["classes"].size(), 0u);
}

TEST_F(TokenRun, WithShapeRenamedCopiesMatch) {
    dir.Write("a.c", kFunction);
    std::string renamed = kFunction;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"total", "sum"},
                                   {"values", "items"},
                                   {"1000", "99"}}) {
        for (std::size_t at = 0; (at = renamed.find(from, at)) != std::string::npos;)
            renamed.replace(at, from.size(), to);
    }
    dir.Write("b.c", renamed);
    EXPECT_EQ(Json({"a.c", "b.c"})["classes"].size(), 0u);
    const json shaped = Json({"--shape", "a.c", "b.c"});
    ASSERT_EQ(shaped["classes"].size(), 1u) << shaped.dump(2);
    EXPECT_EQ(shaped["classes"][0]["length"], 76);
    const json& copies = shaped["classes"][0]["copies"];
    EXPECT_EQ(copies[0]["identical"], true);
    EXPECT_EQ(copies[1]["identical"], false);
    EXPECT_EQ(copies[1]["renamings"],
              json::parse(R"(["sum_values \u2192 sum_items", "values \u2192 items", )"
                          R"("total \u2192 sum"])"))
        << copies;
}

TEST_F(TokenRun, LineModeOutputsAndSettingsAreRefused) {
    dir.Write("a.c", kFunction);
    dir.Write("b.c", kFunction);
    dir.Write("rules.ini", "[CONFIG]\nMINLINES=5\n");
    const std::vector<std::string> refused[] = {
        {"--settings", "rules.ini"},
        {"--format", "matches"},
        {"-o", "matches=m.txt"},
        {"--report", "r.txt"},
        {"--with-pairs", "--format", "json"},
        {"--lang", "none"},
    };
    for (const auto& args : refused) {
        std::vector<std::string> full = {"-q", "--tokens"};
        full.insert(full.end(), args.begin(), args.end());
        full.insert(full.end(), {"a.c", "b.c"});
        const CliResult r = RunCli(full, dir.Path());
        SCOPED_TRACE(args.front());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("twinscope-cli: option '--tokens' matches tokens; ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace twinscope::clitest
