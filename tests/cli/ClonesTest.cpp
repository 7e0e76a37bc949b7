// twinscope-cli's clone classes: every copy once, placed on the lines of the
// original files, with fingerprints that follow the text, not the place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

const char* const kRules = "[BlockComment]\nC=/* */\n[AppendedComment]\nCPP=//\n";

// The warning lines of a standard error, without the summary.
std::string WarningLines(const std::string& err) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t end; (end = err.find('\n', from)) != std::string::npos; from = end + 1) {
        if (err.compare(from, 23, "twinscope-cli: warning:") == 0)
            out.append(err, from, end + 1 - from);
    }
    return out;
}

class Clones : public ::testing::Test {
protected:
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "--settings", "rules.ini", "--min-tokens", "0"});
        return RunCli(args, dir.Path());
    }
    // The fingerprint of the first class of a text output.
    static std::string FirstFingerprint(const std::string& out) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(out, m, std::regex("\\[([0-9a-f]{16})\\]"))) << out;
        return m.size() > 1 ? m[1].str() : std::string();
    }
    ScratchDir dir;
};

TEST_F(Clones, OneBlockInThreeFilesIsOneClassOnTheFilesLines) {
    dir.Write("rules.ini", kRules);
    dir.Write("a.c", "int f(int x)\n{\n    return x + 1;\n}\nint g;\na_only();\n");
    // CR LF line ends, a byte-order mark, blank lines and comments inside the copy.
    dir.Write("b.c",
              "\xEF\xBB\xBF"
              "b_only();\r\n\r\nint f(int x) /* c */\r\n{\r\n\r\n    return x + 1; // r\r\n}\r\n"
              "int g;\r\nb2();\r\n");
    dir.Write("sub/c.c", "c1();\nc2();\nc3();\nint f(int x)\n{\n  return  x + 1;\n}\nint g;\n");
    const CliResult r = Run({"-t", "5", "a.c", "b.c", "sub/c.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The copy in b.c spans 6 lines of its file, a blank one among them.
    EXPECT_EQ(r.out, "5-6 lines (5 compared), 3 copies  [" + FirstFingerprint(r.out) +
                         "]\n  a.c:1-5\n  b.c:3-8\n  sub/c.c:4-8\n\n");

    // The window's pairs of the same run: three match lines.
    const CliResult pairs = Run({"--format", "matches", "-t", "5", "a.c", "b.c", "sub/c.c"});
    EXPECT_EQ(std::count(pairs.out.begin(), pairs.out.end(), '\n'), 3) << pairs.out;
}

TEST_F(Clones, ABlockIsOneClassHoweverItsNeighboursPairItsCopies) {
    // A 5-line block four times, between the neighbour pairs (pa, fa),
    // (pb, fb), (pa, fb) and (pb, fa): each copy pairs only with those that
    // differ from it on both sides, two groups of two, yet it is one block.
    // Two copies in each file, so that Code Quality's fingerprints (class and
    // rank in the file) would meet as well if the groups were two classes.
    dir.Write("rules.ini", kRules);
    const std::string block = "int k1 = 1;\nint k2 = 2;\nint k3 = 3;\nint k4 = 4;\nint k5 = 5;\n";
    dir.Write("f0.c",
              "u0();\npa();\n" + block + "fa();\nu1();\npa();\n" + block + "fb();\nu2();\n");
    dir.Write("f1.c",
              "u3();\npb();\n" + block + "fb();\nu4();\npb();\n" + block + "fa();\nu5();\n");
    const std::vector<std::string> args{"--min-tokens", "0", "-t", "5", "f0.c", "f1.c"};
    const CliResult text = Run(args);
    ASSERT_EQ(text.status, 0) << text.err;
    const std::regex header("([0-9]+ lines, [0-9]+ copies)  \\[([0-9a-f]{16})\\]\n");
    std::multiset<std::string> sizes;
    std::set<std::string> fingerprints;
    for (std::sregex_iterator it(text.out.begin(), text.out.end(), header), end; it != end; ++it) {
        sizes.insert((*it)[1]);
        fingerprints.insert((*it)[2]);
    }
    EXPECT_EQ(sizes, (std::multiset<std::string>{"5 lines, 4 copies", "6 lines, 2 copies",
                                                 "6 lines, 2 copies", "6 lines, 2 copies",
                                                 "6 lines, 2 copies"}))
        << text.out;
    EXPECT_EQ(fingerprints.size(), 5u) << text.out;
    EXPECT_NE(text.out.find("5 lines, 4 copies  [" + FirstFingerprint(text.out) +
                            "]\n  f0.c:3-7\n  f0.c:11-15\n  f1.c:3-7\n  f1.c:11-15\n"),
              std::string::npos)
        << text.out;

    // Every machine format names each class, and Code Quality each copy, by
    // a fingerprint of its own.
    struct Format {
        const char* name;
        std::vector<std::string> (*fingerprints)(const nlohmann::json&);
        std::size_t count;
    } formats[] = {
        {"json",
         [](const nlohmann::json& j) {
             std::vector<std::string> out;
             for (const auto& c : j["classes"])
                 out.push_back(c["fingerprint"]);
             return out;
         },
         5},
        {"sarif",
         [](const nlohmann::json& j) {
             std::vector<std::string> out;
             for (const auto& r : j["runs"][0]["results"])
                 out.push_back(r["partialFingerprints"]["twinscopeBlock/v1"]);
             return out;
         },
         5},
        {"codeclimate",
         [](const nlohmann::json& j) {
             std::vector<std::string> out;
             for (const auto& issue : j)
                 out.push_back(issue["fingerprint"]);
             return out;
         },
         4 + 4 * 2},
    };
    for (const Format& f : formats) {
        std::vector<std::string> formatArgs{"--format", f.name};
        formatArgs.insert(formatArgs.end(), args.begin(), args.end());
        const CliResult r = Run(formatArgs);
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        const std::vector<std::string> found = f.fingerprints(nlohmann::json::parse(r.out));
        EXPECT_EQ(found.size(), f.count) << f.name;
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size())
            << f.name << ": a fingerprint twice\n"
            << r.out;
    }
}

TEST_F(Clones, ClassesAreOrderedByDuplicatedLinesThenByPlace) {
    dir.Write("rules.ini", kRules);
    // A 3-line block three times (2 x 3 = 6 lines more than once) and a
    // 4-line block twice (4): the first class comes first although it is
    // shorter and starts later. (Exact classes: joined across x1 and x4, the
    // 4-line and 3-line blocks would be one gapped class.)
    dir.Write("a.c",
              "q1;\nq2;\nq3;\nq4;\nx1;\np1;\np2;\np3;\nx2;\np1;\np2;\np3;\nx3;\nq1;\nq2;\nq3;\n"
              "q4;\nx4;\np1;\np2;\np3;\n");
    const CliResult r = Run({"--max-gap", "0", "-t", "3", "a.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex header("([0-9]+ lines, [0-9]+ copies)  \\[[0-9a-f]{16}\\]\n");
    std::vector<std::string> headers;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), header), end; it != end; ++it)
        headers.push_back((*it)[1]);
    EXPECT_EQ(headers, (std::vector<std::string>{"3 lines, 3 copies", "4 lines, 2 copies"}))
        << r.out;
    EXPECT_NE(r.out.find("  a.c:6-8\n  a.c:10-12\n  a.c:19-21\n"), std::string::npos) << r.out;
}

TEST_F(Clones, OverlappingCopiesAreOneRegionAndAreMarkedInJson) {
    dir.Write("rules.ini", kRules);
    dir.Write("same.c", "x;\nx;\nx;\nx;\nx;\nx;\n");
    const CliResult r = Run({"-t", "3", "same.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The engine's runs on one repeated line: shifts of 1, 2 and 3 lines.
    // Copies that overlap are shown as the region they cover.
    EXPECT_NE(r.out.find("5 lines, 2 copies  [" + FirstFingerprint(r.out) +
                         "]\n  same.c:1-6  2 overlapping copies, 1 line apart\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  same.c:1-6  2 overlapping copies, 2 lines apart\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  same.c:1-3\n  same.c:4-6\n"), std::string::npos) << r.out;

    // A run of six x; (with a comment line in it) holds three copies of a
    // block of four found elsewhere, one and two lines of the file apart:
    // one region, and no step to name.
    dir.Write("odd.c", "y0;\nx;\nx;\nx;\nx;\ny1;\nx;\nx;\n// note\nx;\nx;\nx;\nx;\ny2;\n");
    const CliResult odd = Run({"-t", "4", "odd.c"});
    ASSERT_EQ(odd.status, 0) << odd.err;
    EXPECT_EQ(odd.out.substr(0, odd.out.find("\n\n") + 2),
              "4-5 lines (4 compared), 4 copies  [" + FirstFingerprint(odd.out) +
                  "]\n  odd.c:2-5\n  odd.c:7-13  3 overlapping copies\n\n");

    const CliResult json = Run({"-t", "3", "--format", "json", "same.c"});
    EXPECT_NE(json.out.find("{\"file\": \"same.c\", \"startLine\": 1, \"endLine\": 5, "
                            "\"overlaps\": true}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"file\": \"same.c\", \"startLine\": 4, \"endLine\": 6, "
                            "\"overlaps\": false}"),
              std::string::npos);
    // Every line lies in some copy, counted once.
    EXPECT_NE(json.out.find("\"executableLines\": 6, \"duplicatedLines\": 6, "
                            "\"duplicatedPercent\": 100.00, \"classes\": 3"),
              std::string::npos)
        << json.out;
}

TEST_F(Clones, FingerprintsFollowTheComparedText) {
    dir.Write("rules.ini", kRules);
    const std::string block = "int f(int x)\n{\n    return x + 1;\n}\nint g;\n";
    const std::string other = "int f(int x)\n{\n    return x + 2;\n}\nint g;\n";
    std::string shifted;
    for (int i = 0; i < 10; ++i)
        shifted += "pad" + std::to_string(i) + "();\n";

    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool same;  // the fingerprint equals that of the plain case
    } cases[] = {
        {"again", block + "a();\n", "b();\n" + block, true},
        {"moved down ten lines", block + "a();\n", shifted + block, true},
        {"other comments", "int f(int x) /* one */\n{\n    return x + 1; // two\n}\nint g;\n",
         "b();\n" + block, true},
        {"one line changed", other + "a();\n", "b();\n" + other, false},
    };
    dir.Write("a.c", block + "a();\n");
    dir.Write("b.c", "b();\n" + block);
    const std::string plain = FirstFingerprint(Run({"-t", "5", "a.c", "b.c"}).out);
    for (const Case& c : cases) {
        dir.Write("a.c", c.a);
        dir.Write("b.c", c.b);
        const std::string fingerprint = FirstFingerprint(Run({"-t", "5", "a.c", "b.c"}).out);
        EXPECT_EQ(fingerprint == plain, c.same) << c.name;
    }
}

TEST_F(Clones, IgnoreMarkersTakeRegionsOutOfEveryCopy) {
    dir.Write("rules.ini", "[BlockComment]\nC=/* */\n[AppendedComment]\nCPP=//\nHash=#\nSql=--\n");
    const std::string block = "s1;\ns2;\ns3;\ns4;\n";
    struct Case {
        const char* name;
        std::string second;   // the second file; the first holds the block plainly
        std::string out;      // the classes found
        std::string warning;  // on standard error
    } cases[] = {
        {"C comments", "// twinscope:ignore-start\n" + block + "/* twinscope:ignore-end */\n", "",
         ""},
        {"shell comment, region ends after two lines",
         "# twinscope:ignore-start\ns1;\ns2;\n# twinscope:ignore-end\ns3;\ns4;\n", "", ""},
        {"SQL comment, nested regions end with the outer end",
         "-- twinscope:ignore-start\n-- twinscope:ignore-start\n-- twinscope:ignore-end\n" + block +
             "-- twinscope:ignore-end\n",
         "", ""},
        {"unclosed: to the end of the file, with a warning",
         "x;\n// twinscope:ignore-start\n" + block, "",
         "twinscope-cli: warning: 'b.c' line 2: twinscope:ignore-start without "
         "twinscope:ignore-end; ignored to the end of the file\n"},
        {"an end without a start is passed over", "// twinscope:ignore-end\n" + block,
         "4 lines, 2 copies",
         "twinscope-cli: warning: 'b.c' line 1: twinscope:ignore-end "
         "without twinscope:ignore-start; passed over\n"},
        {"markers count in the order of the line: an end, then a start",
         "/* twinscope:ignore-end */ /* twinscope:ignore-start */\n" + block +
             "// twinscope:ignore-end\n",
         "",
         "twinscope-cli: warning: 'b.c' line 1: twinscope:ignore-end "
         "without twinscope:ignore-start; passed over\n"},
        {"a start and its end on one line leave out that line only",
         "/* twinscope:ignore-start */ x; /* twinscope:ignore-end */\n" + block,
         "4 lines, 2 copies", ""},
    };
    dir.Write("a.c", block + "a();\n");
    for (const Case& c : cases) {
        dir.Write("b.c", c.second);
        const CliResult r = Run({"-t", "3", "a.c", "b.c"});
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << c.name;
        if (std::string(c.out).empty()) {
            EXPECT_EQ(r.out, "") << c.name;
        }
        EXPECT_EQ(r.err, "") << c.name;  // -q: no warnings either
        const CliResult loud = RunCli(
            {"--settings", "rules.ini", "--min-tokens", "0", "-t", "3", "a.c", "b.c"}, dir.Path());
        EXPECT_EQ(WarningLines(loud.err), c.warning) << c.name;
        // The window's match lines do not know the markers; neither does the
        // CLI when told so.
        const CliResult off = Run({"-t", "3", "--no-ignore-markers", "a.c", "b.c"});
        EXPECT_NE(off.out, "") << c.name;
    }
}

// Thousands of stray markers in a file give its first five warnings and one
// line with the count of the rest, per file.
TEST_F(Clones, StrayIgnoreMarkerWarningsAreCappedPerFile) {
    dir.Write("rules.ini", kRules);
    std::string strays;
    for (int k = 0; k < 1000; ++k)
        strays += "// twinscope:ignore-end\n";
    dir.Write("a.c", "// twinscope:ignore-end\nx;\ny;\n");
    dir.Write("b.c", strays);
    const CliResult r = RunCli({"--settings", "rules.ini", "a.c", "b.c"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected =
        "twinscope-cli: warning: 'a.c' line 1: twinscope:ignore-end without "
        "twinscope:ignore-start; passed over\n";
    for (int line = 1; line <= 5; ++line) {
        expected += "twinscope-cli: warning: 'b.c' line " + std::to_string(line) +
                    ": twinscope:ignore-end without twinscope:ignore-start; passed over\n";
    }
    expected += "twinscope-cli: warning: 'b.c': 995 more ignore markers without their other half\n";
    EXPECT_EQ(WarningLines(r.err), expected);
}

TEST_F(Clones, GatesOnTheShareAndOnAnyClass) {
    dir.Write("rules.ini", kRules);
    // 16 executable lines of the files (the two header lines of the joined
    // listing are none of theirs), of which the block's 4 in a.c and its
    // copy in b.c are duplicated: exactly 50%.
    dir.Write("a.c", "s1;\ns2;\ns3;\ns4;\na1;\na2;\na3;\na4;\na5;\na6;\na7;\na8;\n");
    dir.Write("b.c", "s1;\ns2;\ns3;\ns4;\n");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--fail-above", "50.01"}, 0},
        {{"--fail-above", "50"}, 0},  // at the limit is not above it
        {{"--fail-above", "49.99"}, 1},
        {{"--fail-above", "0"}, 1},
        {{"--fail-above", "100"}, 0},
        {{"--fail-on-duplicates"}, 1},
        {{"-t", "5", "--fail-on-duplicates"}, 0},
        {{"-t", "5", "--fail-above", "0"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-t", "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"a.c", "b.c"});
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << args[2] << " " << args[3] << ": " << r.err;
    }
    const CliResult summary = RunCli(
        {"--settings", "rules.ini", "--min-tokens", "0", "-t", "4", "a.c", "b.c"}, dir.Path());
    EXPECT_TRUE(std::regex_match(
        summary.err, std::regex("Processed 18 lines in [0-9]+ milliseconds: 2 files, 16 "
                                "executable lines, 8 duplicated \\(50\\.0%\\), 1 "
                                "clone class\n")))
        << summary.err;
}

TEST_F(Clones, TwoEqualFilesAreAllDuplicated) {
    // Joined, the two files are 12 listing lines with their headers; the
    // figures count the files' 10 lines, all of them in the one class.
    dir.Write("rules.ini", kRules);
    const std::string lines = "s1;\ns2;\ns3;\ns4;\ns5;\n";
    dir.Write("a.c", lines);
    dir.Write("b.c", lines);
    const CliResult text =
        RunCli({"--settings", "rules.ini", "--min-tokens", "0", "a.c", "b.c"}, dir.Path());
    EXPECT_TRUE(std::regex_match(
        text.err, std::regex("Processed 12 lines in [0-9]+ milliseconds: 2 files, 10 "
                             "executable lines, 10 duplicated \\(100\\.0%\\), 1 "
                             "clone class\n")))
        << text.err;
    const CliResult json = Run({"--format", "json", "a.c", "b.c"});
    EXPECT_NE(json.out.find("\"summary\": {\"files\": 2, \"lines\": 12, \"executableLines\": 10, "
                            "\"duplicatedLines\": 10, \"duplicatedPercent\": 100.00"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(Run({"--fail-above", "99.99", "a.c", "b.c"}).status, 1);
}

TEST_F(Clones, ABlockInThousandsOfPlacesIsOneClassWhilePairsAreRefused) {
    dir.Write("rules.ini", kRules);
    // 11,000 copies of a 6-line block: one class of 11,000 places, where the
    // pairs would be 60 million match lines.
    std::string text;
    for (int copy = 0; copy < 11000; ++copy) {
        text += "sep" + std::to_string(copy) + "();\n";
        for (int k = 0; k < 6; ++k)
            text += "v" + std::to_string(k) + " = f(" + std::to_string(k) + ");\n";
    }
    dir.Write("many.c", text);
    const CliResult r = Run({"-t", "6", "many.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("  [")), "6 lines, 11000 copies");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 11000 + 2);
    const CliResult pairs = Run({"-t", "6", "--format", "matches", "many.c"});
    EXPECT_EQ(pairs.status, 2);
    EXPECT_EQ(pairs.out, "");
    EXPECT_EQ(pairs.err,
              "twinscope-cli: 'many.c': The match list would hold 60494500 lines, more than the "
              "50000000 that can be listed; raise the threshold\n");
}

}  // namespace
}  // namespace twinscope::clitest
