// Each file translated with the comment rules of its language: a mixed tree,
// a comment left open at the end of a file, and the same result on any
// number of threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Four lines of code and a comment in each language's own syntax.
const std::string kCBlock = "s1;\n/* note */ s2;\ns3; // more\ns4;\n";
const std::string kShellBlock = "s1;\n# note\ns2;\ns3; # more\ns4;\n";
const std::string kSqlBlock = "s1;\n-- note\ns2; /* x */\ns3; -- more\ns4;\n";

TEST(PerFileRules, EachFileGetsTheRulesOfItsLanguage) {
    ScratchDir dir;
    dir.Write("t/a.c", "a();\n" + kCBlock);
    dir.Write("t/b.sh", "b\n" + kShellBlock);
    dir.Write("t/c.sql", "c\n" + kSqlBlock);
    // An unknown ending keeps its comments, so its copy differs.
    dir.Write("t/d.txt", "d\n" + kCBlock);
    const CliResult r = RunCli(
        {"-q", "--min-tokens", "0", "-t", "4", "-v", "--format", "text", "--include", "*", "t"},
        dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "  t/a.c:2-5\n  t/b.sh:2-6\n  t/c.sql:2-6\n\n")
        << r.out;
    EXPECT_EQ(r.err, "t/a.c: c-like\nt/b.sh: hash-comment\nt/c.sql: sql\nt/d.txt: none\n");

    // One set for all: the shell and SQL comments stay, so only the C-style
    // copies (the .txt file's included) are found.
    const CliResult c =
        RunCli({"-q", "--min-tokens", "0", "-t", "4", "--lang", "c-like", "--include", "*", "t"},
               dir.Path());
    EXPECT_EQ(c.out.substr(c.out.find('\n') + 1), "  t/a.c:2-5\n  t/d.txt:2-5\n\n") << c.out;
}

TEST(PerFileRules, ACommentLeftOpenEndsWithItsFile) {
    ScratchDir dir;
    const std::string block = "s1;\ns2;\ns3;\ns4;\n";
    dir.Write("a.c", "a();\n/* never closed\n");
    dir.Write("b.c", block);
    dir.Write("c.c", "c();\n" + block);
    const CliResult perFile =
        RunCli({"-q", "--min-tokens", "0", "-t", "4", "a.c", "b.c", "c.c"}, dir.Path());
    EXPECT_EQ(perFile.out.substr(perFile.out.find('\n') + 1), "  b.c:1-4\n  c.c:2-5\n\n")
        << perFile.out;

    // With a settings file the rules span the joined listing, as in the
    // window: the open comment swallows b.c, so nothing is found.
    dir.Write("rules.ini", "[BlockComment]\nC=/* */\n");
    const CliResult joined = RunCli(
        {"-q", "--min-tokens", "0", "-t", "4", "--settings", "rules.ini", "a.c", "b.c", "c.c"},
        dir.Path());
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, "");
}

TEST(PerFileRules, TheOutputIsTheSameOnAnyNumberOfThreads) {
    ScratchDir dir;
    std::vector<std::string> args{"-q",   "--min-tokens", "0",  "--format",
                                  "json", "--with-pairs", "-t", "3"};
    for (int i = 0; i < 40; ++i) {
        // Comments open at the end of some files, blocks shared among others.
        std::string text = "f" + std::to_string(i) + "();\n";
        for (int k = 0; k < 6; ++k)
            text += "s" + std::to_string((i * 7 + k) % 11) + ";\n";
        if (i % 5 == 0)
            text += "/* open\n";
        const std::string name = "f" + std::to_string(100 + i) + (i % 3 == 0 ? ".sh" : ".c");
        dir.Write(name, text);
        args.push_back(name);
    }
    std::string first;
    for (const char* jobs : {"1", "2", "8"}) {
        std::vector<std::string> run = args;
        run.insert(run.begin(), {"-j", jobs});
        const CliResult r = RunCli(run, dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\"classes\": [\n"), std::string::npos);
        if (first.empty())
            first = r.out;
        EXPECT_EQ(r.out, first) << "-j " << jobs;
    }
}

}  // namespace
}  // namespace twinscope::clitest
