// --show-code: the first lines of each class's first copy under its places,
// as the file has them, with the bytes that could steer a terminal escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// A block of 12 lines whose third line holds a tab and an escape sequence.
std::string Block() {
    // Twelve one-line functions, numbered from 0, that differ only in that number.
    std::string out;
    for (int i = 0; i < 12; ++i) {
        // In the C++ source the hex escape ends at '[', which is no hex digit, so the line holds a
        // real ESC byte and a real tab.
        out += "int f" + std::to_string(i) + "(int x) { return x * " + std::to_string(i) +
               (i == 2 ? " +\tstep(x, \"\x1b[31m\")" : " + step(x)") + "; }\n";
    }
    return out;
}

class ShowCode : public ::testing::Test {
protected:
    void SetUp() override {
        // The extra line stands before the block here and after it in b.c, so the copies have
        // different line numbers, 2-13 and 1-12, and the output shows which copy was printed.
        dir.Write("a.c", "int a;\n" + Block());
        dir.Write("b.c", Block() + "int b;\n");
    }
    CliResult Run(std::vector<std::string> args) {
        // The fixed options go in front, so each test's own arguments follow them.
        args.insert(args.begin(), {"-q", "--no-git", "--no-settings", "--min-tokens", "0"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(ShowCode, ShowsTheFirstLinesOfTheFirstCopy) {
    CliResult r = Run({"--show-code", "a.c", "b.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two place lines are 11 bytes each, hence the offset of 22 below.
    const auto code = r.out.find("  a.c:2-13\n  b.c:1-12\n");
    ASSERT_NE(code, std::string::npos) << r.out;
    // Comparing the whole rest of the output also proves that nothing follows. Ten of the 12 lines
    // are shown by default, leaving 2. The tab stays as it is, while ESC becomes the four
    // characters \x1b. Numbers are padded to the widest one shown, here 11.
    EXPECT_EQ(r.out.substr(code + 22),
              "     2 | int f0(int x) { return x * 0 + step(x); }\n"
              "     3 | int f1(int x) { return x * 1 + step(x); }\n"
              "     4 | int f2(int x) { return x * 2 +\tstep(x, \"\\x1b[31m\"); }\n"
              "     5 | int f3(int x) { return x * 3 + step(x); }\n"
              "     6 | int f4(int x) { return x * 4 + step(x); }\n"
              "     7 | int f5(int x) { return x * 5 + step(x); }\n"
              "     8 | int f6(int x) { return x * 6 + step(x); }\n"
              "     9 | int f7(int x) { return x * 7 + step(x); }\n"
              "    10 | int f8(int x) { return x * 8 + step(x); }\n"
              "    11 | int f9(int x) { return x * 9 + step(x); }\n"
              "       | (2 more lines)\n\n");

    r = Run({"--show-code=2", "a.c", "b.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  b.c:1-12\n    2 | int f0(int x) { return x * 0 + step(x); }\n"
                         "    3 | int f1(int x) { return x * 1 + step(x); }\n"
                         "      | (10 more lines)\n\n"),
              std::string::npos)
        << r.out;
    // Without the option, no code; the other formats never show it.
    EXPECT_EQ(Run({"a.c", "b.c"}).out.find(" | "), std::string::npos);
    EXPECT_EQ(Run({"--show-code", "--format", "csv", "a.c", "b.c"}).out,
              Run({"--format", "csv", "a.c", "b.c"}).out);
}

TEST_F(ShowCode, TheCountComesOnlyAfterAnEqualsSign) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--show-code=0", "a.c"},
         "bad value '0' for --show-code: expected a whole number of 1 or more"},
        {{"--show-code=x", "a.c"},
         "bad value 'x' for --show-code: expected a whole number of 1 or more"},
        {{"--show-code", "3", "a.c"}, "cannot open '3'"},
    };
    // A bare 3 is taken as a file name, and no such file exists in the folder.
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Written after the loop so that it cannot affect the cases above. The setting applies
    // although Run passes --no-settings: one line shown, 12 - 1 = 11 left.
    dir.Write(".twinscope.toml", "show-code = 1\n");
    const CliResult r = Run({"a.c", "b.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    2 | int f0(int x) { return x * 0 + step(x); }\n      | (11 more"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace twinscope::clitest
