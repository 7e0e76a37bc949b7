// A scratch git repository for tests of the options that read git: the
// fixture makes it (or skips when git is missing) and commits what the test
// wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ChildProcess.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {

// A function of enough tokens to pass the default floor, named by its first
// line so that each block is a class of its own.
inline std::string Function(const std::string& name) {
    return "int " + name +
           "(const int *values, int count, int scale) {\n"
           "    int total = 0;\n"
           "    for (int i = 0; i < count; ++i)\n"
           "        total += values[i] * values[i] * scale + i;\n"
           "    printf(\"" +
           name +
           " %d over %d values\\n\", total, count);\n"
           "    return total + scale * count;\n"
           "}\n";
}

class GitScratch : public ::testing::Test {
protected:
    // Derived fixtures call this first and return when it skipped.
    void SetUp() override {
        if (cli::RunChild({"git", "--version"}, 4096).exitStatus != 0)
            GTEST_SKIP() << "git is not installed";
        Git({"init", "-q"});
    }
    void Git(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"git",         "-C", dir.Path().string(),           "-c",
                                      "user.name=t", "-c", "user.email=t@example.invalid"};
        argv.insert(argv.end(), args.begin(), args.end());
        const cli::ChildRun run = cli::RunChild(argv, 1 << 20);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    void Commit(const std::string& message) {
        Git({"add", "-A"});
        Git({"commit", "-q", "-m", message});
    }
    ScratchDir dir;
};

}  // namespace twinscope::clitest
