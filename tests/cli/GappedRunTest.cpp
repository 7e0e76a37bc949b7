// twinscope-cli --max-gap: a copy with a few lines inserted, removed or
// changed is one gapped class, not two smaller ones; the gap, the pieces'
// length and the token floor decide, and --max-gap 0 is the exact classes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Line k of the function, of a shape of its own: 8 + 2 (k + 1) tokens.
std::string Line(int k, const std::string& values = "values", const std::string& count = "count") {
    std::string line =
        "    int v" + std::to_string(k) + " = " + values + "[" + std::to_string(k) + "]";
    for (int term = 0; term <= k; ++term)
        line += " + " + count;
    return line + ";\n";
}

// The 14 lines of a function's body with edits: lines replaced (text),
// inserted before a line, or removed (empty text).
struct Edit {
    int line;
    std::string text;
    bool insert = false;
};
std::string Function(const std::vector<Edit>& edits, const std::string& values = "values",
                     const std::string& count = "count") {
    std::string text;
    for (int k = 0; k < 14; ++k) {
        bool replaced = false;
        for (const Edit& e : edits) {
            if (e.line != k)
                continue;
            text += e.text;
            replaced = replaced || !e.insert;
        }
        if (!replaced)
            text += Line(k, values, count);
    }
    return text;
}

std::string WithoutFingerprints(const std::string& out) {
    return std::regex_replace(out, std::regex("\\[[0-9a-f]{16}\\]"), "[fp]");
}

class GappedRun : public ::testing::Test {
protected:
    CliResult Run(const std::string& copy, std::vector<std::string> args) {
        dir.Write("a.c", "int a0;\n" + Function({}) + "int a1;\n");
        // Lines around the copy of other shapes than those of a.c.
        dir.Write("b.c", "b0(1, 2);\n" + copy + "b1(3, 4);\n");
        args.insert(args.begin(), {"-q", "--no-color", "-t", "5"});
        args.insert(args.end(), {"a.c", "b.c"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(GappedRun, JoinsTheCopyOfAFunctionWithAFewLinesChanged) {
    const std::string two = "    call_something_else(values, count);\n";
    struct Case {
        const char* name;
        std::string copy;
        std::vector<std::string> args;
        std::string out;  // fingerprints as [fp]
    } cases[] = {
        {"one inserted line",
         Function({{7, two, true}}),
         {},
         "14 lines, 2 copies, gapped  [fp]\n  a.c:2-15\n  b.c:2-16  gap 9\n\n"},
        {"one changed line",
         Function({{7, two}}),
         {},
         "13 lines, 2 copies, gapped  [fp]\n  a.c:2-15  gap 9\n  b.c:2-15  gap 9\n\n"},
        {"one removed line",
         Function({{7, ""}}),
         {},
         "13 lines, 2 copies, gapped  [fp]\n  a.c:2-15  gap 9\n  b.c:2-14\n\n"},
        {"two gaps",
         Function({{4, two}, {9, two + two, true}}),
         {},
         "13 lines, 2 copies, gapped  [fp]\n  a.c:2-15  gap 6\n  b.c:2-17  gaps 6, 11-12\n\n"},
        // Three lines inserted: more than the default gap of 2, and the
        // pieces stay classes of their own.
        {"a gap of three",
         Function({{7, two + two + two, true}}),
         {},
         "7 lines, 2 copies  [fp]\n  a.c:2-8\n  b.c:2-8\n\n"
         "7 lines, 2 copies  [fp]\n  a.c:9-15\n  b.c:12-18\n\n"},
        {"a gap of three, --max-gap 3",
         Function({{7, two + two + two, true}}),
         {"--max-gap", "3"},
         "14 lines, 2 copies, gapped  [fp]\n  a.c:2-15\n  b.c:2-18  gap 9-11\n\n"},
        // Line 8 alone is the same in both: a piece of one line is no piece,
        // so it lies in the gap, and the two pieces are 3 lines apart (the
        // last 4 lines alone are below the threshold).
        {"a piece of one line",
         Function({{7, two}, {9, two}}),
         {},
         "7 lines, 2 copies  [fp]\n  a.c:2-8\n  b.c:2-8\n\n"},
        {"a piece of one line, --max-gap 3",
         Function({{7, two}, {9, two}}),
         {"--max-gap", "3"},
         "11 lines, 2 copies, gapped  [fp]\n  a.c:2-15  gap 9-11\n  b.c:2-15  gap 9-11\n\n"},
        // The floor counts the joined copy's tokens: neither 7-line piece
        // holds 250 (112 and 210), the 14 lines together do (322).
        {"the floor over the joined copy",
         Function({{7, two, true}}),
         {"--min-tokens", "250"},
         "14 lines, 2 copies, gapped  [fp]\n  a.c:2-15\n  b.c:2-16  gap 9\n\n"},
        {"a floor above it", Function({{7, two, true}}), {"--min-tokens", "323"}, ""},
        {"no gaps, a floor above the pieces",
         Function({{7, two, true}}),
         {"--max-gap", "0", "--min-tokens", "250"},
         ""},
        // --max-gap 0: the exact classes, as before there were gaps.
        {"--max-gap 0",
         Function({{7, two, true}}),
         {"--max-gap", "0"},
         "7 lines, 2 copies  [fp]\n  a.c:2-8\n  b.c:2-8\n\n"
         "7 lines, 2 copies  [fp]\n  a.c:9-15\n  b.c:10-16\n\n"},
        // Names renamed and a line inserted: one class by shapes, its
        // renamed copy named as such.
        {"--shape, renamed",
         Function({{7, two, true}}, "items", "n"),
         {"--shape"},
         "14 lines, 2 copies (1 renamed), gapped  [fp]\n  a.c:2-15\n"
         "  b.c:2-16  gap 9  renamed: values \xE2\x86\x92 items, count \xE2\x86\x92 n\n\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.copy, c.args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(WithoutFingerprints(r.out), c.out) << c.name;
    }
}

TEST_F(GappedRun, TheFingerprintFollowsThePiecesNotThePlaces) {
    const std::string two = "    call_something_else(values, count);\n";
    const auto fingerprints = [&](const std::string& copy, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--format", "json"});
        const CliResult r = Run(copy, args);
        EXPECT_EQ(r.status, 0) << r.err;
        const nlohmann::json result = nlohmann::json::parse(r.out);
        std::vector<std::string> out;
        for (const auto& c : result["classes"])
            out.push_back(c["fingerprint"]);
        return out;
    };
    const std::vector<std::string> inserted = fingerprints(Function({{7, two, true}}));
    ASSERT_EQ(inserted.size(), 1u);
    // Moved down, and with another line inserted: the pieces are the same.
    EXPECT_EQ(fingerprints("int moved;\nint down;\n" + Function({{7, two, true}})), inserted);
    EXPECT_EQ(fingerprints(Function({{7, "    other_call();\n", true}})), inserted);
    // Neither piece's exact class has it, and a changed piece changes it.
    for (const std::string& exact : fingerprints(Function({{7, two, true}}), {"--max-gap", "0"}))
        EXPECT_NE(exact, inserted[0]);
    EXPECT_NE(fingerprints(Function({{7, two}})), inserted);
}

TEST_F(GappedRun, EveryFormatMarksAGappedClass) {
    const std::string copy = Function({{7, "    call_something_else(values, count);\n", true}});
    const struct {
        const char* format;
        std::vector<std::string> marks;
    } cases[] = {
        {"text", {"14 lines, 2 copies, gapped  [", "  b.c:2-16  gap 9\n"}},
        {"json", {"\"gapped\": true, \"pieces\": [7, 7]", "\"gaps\": [{\"file\": \"b.c\""}},
        {"sarif",
         {"14 lines duplicated in 2 places (gapped)", "\"properties\": {\"gapped\": true}"}},
        {"github", {"title=Duplicated block::14 lines, gapped, also at "}},
        {"codeclimate", {"14 lines duplicated in 2 places (gapped), also at "}},
        {"markdown", {"| 14 lines, gapped | 2 |"}},
        {"csv", {",a.c,2,15,,none\r\n", ",b.c,2,16,,9\r\n"}},
        {"xml", {"<!-- gapped"}},
        {"html", {"14 lines, 2 copies, gapped"}},
    };
    for (const auto& c : cases) {
        const CliResult r = Run(copy, {"--format", c.format});
        ASSERT_EQ(r.status, 0) << c.format << ": " << r.err;
        for (const std::string& mark : c.marks)
            EXPECT_NE(r.out.find(mark), std::string::npos) << c.format << ": " << r.out;
    }
}

TEST_F(GappedRun, ABaselineKnowsAGappedClassByItsFingerprint) {
    const std::string copy = Function({{7, "    call_something_else(values, count);\n", true}});
    ASSERT_EQ(Run(copy, {"--write-baseline", "base.json"}).status, 0);
    const CliResult known = Run(copy, {"--baseline", "base.json", "--fail-on-duplicates"});
    EXPECT_EQ(known.status, 0) << known.out << known.err;
    EXPECT_NE(known.out.find("gapped  ["), std::string::npos) << known.out;
    EXPECT_NE(known.out.find("]  known\n"), std::string::npos) << known.out;
    // Without gaps its pieces are classes the baseline does not hold.
    const CliResult pieces =
        Run(copy, {"--max-gap", "0", "--baseline", "base.json", "--fail-on-duplicates"});
    EXPECT_EQ(pieces.status, 1) << pieces.out << pieces.err;
    EXPECT_NE(pieces.out.find("]  new\n"), std::string::npos) << pieces.out;
}

TEST(GappedRunBudget, AnInputOfFewKindsOfLinesIsNotJoinedAndANoteSaysSo) {
    // Random lines of four kinds: every short run repeats everywhere, so the
    // links between pieces pass their bound. The exact classes stay.
    ScratchDir dir;
    std::string text;
    unsigned state = 3;
    for (int k = 0; k < 3000; ++k) {
        state = state * 1103515245u + 12345u;
        text += std::string(1, static_cast<char>('a' + (state >> 16) % 4)) + " = 1;\n";
    }
    dir.Write("four.c", text);
    const CliResult gaps = RunCli({"--min-tokens", "0", "four.c"}, dir.Path());
    const CliResult none = RunCli({"--min-tokens", "0", "--max-gap", "0", "four.c"}, dir.Path());
    EXPECT_EQ(gaps.status, 0) << gaps.err;
    EXPECT_NE(gaps.err.find("note: copies with gaps were not joined"), std::string::npos)
        << gaps.err;
    EXPECT_EQ(none.err.find("not joined"), std::string::npos) << none.err;
    EXPECT_EQ(gaps.out, none.out);
}

}  // namespace
}  // namespace twinscope::clitest
