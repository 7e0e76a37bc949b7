// A scratch git repository for tests of the options that read git: the
// fixture makes it (or skips when git is missing) and commits what the test
// wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/GitFixture.h"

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
        if (!GitInstalled())
            GTEST_SKIP() << "git is not installed";
        Git({"init", "-q"});
    }
    void Git(const std::vector<std::string>& args) {
        const ChildRun run = RunGit(dir.Path(), args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    void Commit(const std::string& message) {
        Git({"add", "-A"});
        Git({"commit", "-q", "-m", message});
    }
    ScratchDir dir;
};

}  // namespace twinscope::clitest
