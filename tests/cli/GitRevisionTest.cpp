// --baseline-ref: the baseline as a git revision holds it, so that a change
// that also rewrites the baseline cannot accept its own new blocks.
#include <gtest/gtest.h>

#include "core/ChildProcess.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

namespace fs = std::filesystem;

// Two runs of four equal lines; the second block exists only in the change.
const char* const kOneBlock =
    "int a;\nint b;\nint c;\nint d;\nx();\nint a;\nint b;\nint c;\nint d;\n";
const char* const kTwoBlocks =
    "int a;\nint b;\nint c;\nint d;\nx();\nint a;\nint b;\nint c;\nint d;\n"
    "y();\nlong e;\nlong f;\nlong g;\nlong h;\nz();\nlong e;\nlong f;\nlong g;\nlong h;\n";

// Leaves each test with two baselines under one name: the one committed at HEAD knows only the
// first block, while the one in the work tree knows both. A test can thus tell which of them a run
// has read.
class BaselineRef : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
            GTEST_SKIP() << "git is not installed";
        Git({"init", "-q"});
        dir.Write("a.c", kOneBlock);
        // This baseline has to be written and committed before a.c changes, or HEAD would accept
        // the second block as well.
        ASSERT_EQ(Run({"--write-baseline", "base.json", "a.c"}).status, 0);
        Git({"add", "a.c", "base.json"});
        Git({"commit", "-q", "-m", "one block"});
        // The change: a new block, and a baseline rewritten to accept it.
        dir.Write("a.c", kTwoBlocks);
        ASSERT_EQ(Run({"--write-baseline", "base.json", "a.c"}).status, 0);
    }
    void Git(std::vector<std::string> args) {
        // Name and email are passed on the command line so that the commit works on a machine with
        // no git identity, and signing is switched off so that a user's own settings cannot ask
        // for a key.
        args.insert(args.begin(), {"git", "-C", dir.Path().string(), "-c", "user.name=t", "-c",
                                   "user.email=t@t", "-c", "commit.gpgsign=false"});
        ASSERT_EQ(RunChild(args, 1 << 20).exitStatus, 0) << args[5];
    }
    CliResult Run(std::vector<std::string> args) {
        // The blocks are four very short lines, so the threshold is set to exactly 4 and the token
        // floor to 0; otherwise they could fall below the limits.
        args.insert(args.begin(), {"-q", "-t", "4", "--min-tokens", "0"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(BaselineRef, TheCommittedBaselineDecides) {
    const std::vector<std::string> gate = {"--baseline", "base.json", "--fail-on-duplicates"};
    // Puts the extra options between the gate's options and the path, so the runs differ in
    // nothing but those options.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = gate;
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("a.c");
        return Run(args);
    };
    EXPECT_EQ(with({}).status, 0);  // the rewritten baseline accepts the new block
    CliResult r = with({"--baseline-ref", "HEAD"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The class marked new is the one whose first copy is at 11-14, so the failure comes from the
    // added block and not from the committed one.
    EXPECT_NE(r.out.find("]  new\n  a.c:11-14\n"), std::string::npos) << r.out;
    // A path given absolute names the same file.
    r = Run({"--baseline", (dir.Path() / "base.json").string(), "--baseline-ref=HEAD",
             "--fail-on-duplicates", "a.c"});
    EXPECT_EQ(r.status, 1) << r.err;
}

// Covers three kinds of failure: a revision or file that git cannot supply, a revision refused for
// its form (a leading dash, which git could take for an option, or a colon, which would name a
// path inside the revision), and options that do not go together. The file "list" is never
// written, yet the expected error is about the options.
TEST_F(BaselineRef, ErrorsNameTheFileAndRevision) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"--baseline", "base.json", "--baseline-ref", "nosuch", "a.c"},
         "twinscope-cli: cannot read 'base.json' at 'nosuch': "},
        {{"--baseline", "other.json", "--baseline-ref", "HEAD", "a.c"},
         "twinscope-cli: cannot read 'other.json' at 'HEAD': "},
        {{"--baseline", "base.json", "--baseline-ref", "--output=x", "a.c"},
         "twinscope-cli: bad revision '--output=x' for --baseline-ref\n"},
        {{"--baseline", "base.json", "--baseline-ref", "HEAD:a.c", "a.c"},
         "twinscope-cli: bad revision 'HEAD:a.c' for --baseline-ref\n"},
        {{"--baseline-ref", "HEAD", "--files-from", "list", "a.c"},
         "twinscope-cli: option '--baseline-ref' without '--baseline' takes PATHs, not "
         "'--files-from'\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "");
        // Only the start is compared, because the "cannot read" messages go on with a reason after
        // the colon. The count below still holds the whole message to a single line.
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace twinscope::clitest
