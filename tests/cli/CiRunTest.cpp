// twinscope-cli as a CI job runs it: baselines written and read back across
// edits, exit statuses, and the machine formats of a real run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Each block is five lines, just the length that the -t 5 of Run asks for, so a block standing in
// two files makes a class of its own. The calls that the tests put around the blocks differ
// between a.c and b.c, which keeps two neighbouring blocks from joining into one longer match.
const std::string kBlockA = "int fa(int x)\n{\n    return x + 1;\n}\nint ga;\n";
const std::string kBlockB = "int fb(int y)\n{\n    return y * 2;\n}\nint gb;\n";

class CiRun : public ::testing::Test {
protected:
    // The fixed options go in front and the two inputs at the end, so what a test passes lies
    // between them and a later -t 6 overrides the -t 5 here. --min-tokens 0 lifts the default
    // floor of 50, which blocks this short might not reach.
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "--lang", "none", "--min-tokens", "0", "-t", "5"});
        args.insert(args.end(), {"a.c", "b.c"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(CiRun, ABaselineFailsOnlyOnNewClasses) {
    dir.Write("a.c", kBlockA + "a1();\n" + kBlockB);
    dir.Write("b.c", "b1();\n" + kBlockA + "b2();\n" + kBlockB);
    ASSERT_EQ(Run({"--write-baseline", "base.json"}).status, 0);
    // The same files fail without a baseline, so a status 0 further down is owed to the baseline.
    EXPECT_EQ(Run({"--fail-on-duplicates"}).status, 1);

    // The edited body stands twice in the new b.c: a single changed copy would have no partner of
    // five lines and make no class. firstState is null where no "known" header is looked for.
    struct Case {
        const char* name;
        std::string b;  // b.c after the edit
        int status;     // with --baseline and --fail-on-duplicates
        const char* firstState;
    } cases[] = {
        {"unchanged", "b1();\n" + kBlockA + "b2();\n" + kBlockB, 0, "known"},
        {"a copy moved down ten lines",
         "b1();\n" + kBlockA + std::string(10, '\n') + "b2();\nb3();\n" + kBlockB, 0, "known"},
        {"one copy's body changed: a new class",
         "b1();\n" + kBlockA +
             "b2();\nint fb(int y)\n{\n    return y * 3;\n}\nint gb;\n"
             "int fb(int y)\n{\n    return y * 3;\n}\nint gb;\n",
         1, nullptr},
        {"no duplicates left", "b1();\n", 0, nullptr},
    };
    // Only b.c is rewritten from case to case; a.c and base.json stay, so each edit is measured
    // against the same baseline.
    for (const Case& c : cases) {
        dir.Write("b.c", c.b);
        const CliResult r = Run({"--baseline", "base.json", "--fail-on-duplicates"});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (c.firstState) {
            // The bracket closes the fingerprint and the line end follows at once, so a header
            // such as "known, 2 new copies" would not match.
            EXPECT_NE(r.out.find(std::string("]  ") + c.firstState + "\n"), std::string::npos)
                << c.name << ": " << r.out;
        }
        if (c.status == 1) {
            EXPECT_NE(r.out.find("]  new\n"), std::string::npos) << c.name << ": " << r.out;
        }
        // Without --fail-on-duplicates a new class is reported, not failed.
        EXPECT_EQ(Run({"--baseline", "base.json"}).status, 0) << c.name;
    }
}

TEST_F(CiRun, ABaselineOfOtherSettingsIsRefused) {
    dir.Write("a.c", kBlockA + "a1();\n");
    dir.Write("b.c", "b1();\n" + kBlockA);
    ASSERT_EQ(Run({"--write-baseline", "base.json"}).status, 0);
    dir.Write("rules.ini", "[AppendedComment]\nCPP=//\n");
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"-t", "6"}},
        {{"--no-ignore-markers"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--baseline", "base.json", "--fail-on-duplicates"});
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("twinscope-cli: baseline 'base.json' was written with ", 0), 0u)
            << r.err;
    }
    // Run cannot be used here and for the next call, because it always adds --lang none and
    // --min-tokens 0.
    const CliResult other = RunCli(
        {"-q", "--settings", "rules.ini", "-t", "5", "--baseline", "base.json", "a.c", "b.c"},
        dir.Path());
    EXPECT_EQ(other.status, 2) << other.err;
    // Without --min-tokens the floor is 50; the baseline was written with 0.
    const CliResult floor = RunCli(
        {"-q", "--lang", "none", "-t", "5", "--baseline", "base.json", "a.c", "b.c"}, dir.Path());
    EXPECT_EQ(floor.status, 2);
    EXPECT_NE(floor.err.find("--min-tokens 0, this run uses 50"), std::string::npos) << floor.err;
    // A baseline is never written over an input file.
    const CliResult over = Run({"--write-baseline", "a.c"});
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(over.err,
              "twinscope-cli: cannot write baseline 'a.c': it is one of the input files\n");
    // A baseline that is not there is an error and does not count as an empty one.
    const CliResult missing = Run({"--baseline", "nope.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("twinscope-cli: cannot read baseline 'nope.json'", 0), 0u)
        << missing.err;
}

TEST_F(CiRun, MachineFormatsOfARealRun) {
    dir.Write("a.c", kBlockA + "a1();\n");
    dir.Write("b.c", "b1();\n" + kBlockA);
    const CliResult github = Run({"--format", "github"});
    EXPECT_EQ(github.status, 0) << github.err;
    // The class gives one annotation, at its first copy, and the other copy is named in the
    // message.
    EXPECT_EQ(
        github.out,
        "::warning file=a.c,line=1,endLine=5,title=Duplicated block::5 lines also at b.c:2\n");
    const CliResult sarif = Run({"--format", "sarif"});
    EXPECT_NE(sarif.out.find("\"5 lines duplicated in 2 places: [b.c:2](2)\""), std::string::npos)
        << sarif.out;
    const CliResult gitlab = Run({"--format", "codeclimate"});
    EXPECT_NE(gitlab.out.find("\"path\": \"b.c\""), std::string::npos) << gitlab.out;
}

}  // namespace
}  // namespace twinscope::clitest
