// --changed-since and --staged: the classes of a run cut down to those with a
// copy in a file that the change touches, on a scratch git repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ChildProcess.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/GitScratch.h"

namespace twinscope::clitest {
namespace {

class ChangedFiles : public GitScratch {
protected:
    void SetUp() override {
        GitScratch::SetUp();
        if (IsSkipped())
            return;
        // Two blocks, each in two files: "old" only in committed files, "grown"
        // copied once more in the second commit.
        dir.Write("a.c", Function("old") + "\n" + Function("grown"));
        dir.Write("b.c", Function("old") + "\n" + Function("grown"));
        Commit("first");
        dir.Write("c.c", Function("grown"));
        Commit("second");
    }
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "--no-settings"});
        return RunCli(args, dir.Path());
    }
};

TEST_F(ChangedFiles, OnlyClassesWithACopyInTheChangeAreListed) {
    const CliResult all = Run({"."});
    ASSERT_EQ(all.status, 0) << all.err;
    // a.c and b.c are the same 15 lines: one class of both blocks.
    EXPECT_NE(all.out.find("./a.c:1-15"), std::string::npos) << all.out;

    // Since the first commit only c.c changed: the grown block stays with
    // all its copies, the class of the whole of a.c and b.c goes.
    const CliResult since = Run({"--changed-since", "HEAD~1", "--fail-on-duplicates", "."});
    EXPECT_EQ(since.status, 1) << since.err;
    EXPECT_NE(since.out.find("./c.c:1-7"), std::string::npos) << since.out;
    EXPECT_NE(since.out.find("./a.c:9-15"), std::string::npos) << since.out;
    EXPECT_EQ(since.out.find("./a.c:1-15"), std::string::npos) << since.out;

    // Nothing changed since HEAD: nothing listed, the gate passes.
    const CliResult none = Run({"--changed-since", "HEAD", "--fail-on-duplicates", "."});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
}

TEST_F(ChangedFiles, StagedLooksAtTheIndexOnly) {
    dir.Write("d.c", Function("old"));
    CliResult r = Run({"--staged", "--fail-on-duplicates", "."});
    EXPECT_EQ(r.status, 0) << r.out << r.err;  // d.c is not staged yet
    Git({"add", "d.c"});
    r = Run({"--staged", "--fail-on-duplicates", "."});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("./d.c:1-7"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("./c.c"), std::string::npos) << r.out;
}

TEST_F(ChangedFiles, BadRequestsGiveOneLineAndStatusTwo) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--changed-since", "no-such-ref", "."},
         "twinscope-cli: cannot list the files changed since 'no-such-ref': "},
        {{"--changed-since", "--output=x", "."},
         "twinscope-cli: bad revision '--output=x' for --changed-since\n"},
        {{"--changed-since", "HEAD", "--staged", "."},
         "twinscope-cli: options '--changed-since' and '--staged' exclude each other\n"},
        {{"--staged", "--format", "matches", "."},
         "twinscope-cli: option '--staged' keeps clone classes; '--format matches' lists match "
         "lines\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.out, "") << c.args[1];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

}  // namespace
}  // namespace twinscope::clitest
