// twinscope-cli run as a program: each file is read once however it is
// reached, every --files-from list is read, and binary files found in a
// directory or a list are skipped while one named on the command line is
// refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

const std::string kBinaryRefusal = "the file looks binary (a zero byte among its first 8192 bytes)";

class InputRules : public ::testing::Test {
protected:
    void SetUp() override {
        // No two files share a line, so a file read twice would show as a
        // clone class of itself.
        dir.Write("a.c", "int a1;\nint a2;\nint a3;\n");
        dir.Write("d/x.c", "int x1;\nint x2;\nint x3;\n");
        dir.Write("d/y.c", "int y1;\nint y2;\nint y3;\n");
        std::filesystem::create_symlink("a.c", dir.Path() / "link.c");
        dir.Write("d2/z.c", "int z1;\nint z2;\nint z3;\n");
        std::filesystem::create_symlink("../a.c", dir.Path() / "d2/link.c");
        // Binary by a zero byte near the end of the first 8192 bytes only;
        // read as text it would give the three lines of a.c.
        dir.Write("bin/prog.c", "int a1;\nint a2;\nint a3;\n" + std::string(8000, 'x') + "\0"s);
        dir.Write("bin/t.c", "int t1;\nint t2;\nint t3;\n");
        dir.Write("late.c", "int a1;\nint a2;\nint a3;\n" + std::string(8192, 'x') + "\0"s);
        dir.Write("list1", "a.c\nd/x.c\n");
        dir.Write("list2", "d/y.c\n");
        dir.Write("binlist", "a.c\nbin/prog.c\n");
        dir.Write("onlybin", "bin/prog.c\n");
        dir.Write("nul.txt", "a.c\0d/x.c\0"s);
    }
    CliResult Run(std::vector<std::string> args, std::optional<std::string> input = {}) {
        args.insert(args.begin(), {"--lang", "none", "-t", "3", "--min-tokens", "0"});
        RunSetup setup;
        setup.stdinBytes = std::move(input);
        return RunCli(args, dir.Path(), setup);
    }
    ScratchDir dir;
};

TEST_F(InputRules, EachFileIsReadOnceAndBinaryFilesOfWalksAndListsAreSkipped) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> input;
        Names files;
        Names skipped;
    };
    const Case cases[] = {
        {"a file named twice", {"a.c", "a.c"}, {}, {"a.c"}, {}},
        {"another spelling of its name", {"a.c", "./a.c", "d/../a.c"}, {}, {"a.c"}, {}},
        {"a link to a file named", {"a.c", "link.c"}, {}, {"a.c"}, {}},
        {"a directory, then a file in it", {"d", "d/x.c"}, {}, {"d/x.c", "d/y.c"}, {}},
        {"a file, then its directory: the first place counts",
         {"d/y.c", "d"},
         {},
         {"d/y.c", "d/x.c"},
         {}},
        {"a link met in a walk", {"a.c", "d2"}, {}, {"a.c", "d2/z.c"}, {}},
        {"two lists, both read in order",
         {"--files-from", "list2", "--files-from", "list1"},
         {},
         {"d/y.c", "a.c", "d/x.c"},
         {}},
        {"a list on standard input and one in a file",
         {"--files-from", "list1", "--files-from", "-"},
         "d/y.c\na.c\n",
         {"a.c", "d/x.c", "d/y.c"},
         {}},
        {"the same list twice",
         {"--files-from", "list1", "--files-from", "list1"},
         {},
         {"a.c", "d/x.c"},
         {}},
        {"a binary file in a walk", {"bin"}, {}, {"bin/t.c"}, {"bin/prog.c"}},
        {"a binary file in a list", {"--files-from", "binlist"}, {}, {"a.c"}, {"bin/prog.c"}},
        {"a zero byte after the first 8192 bytes is text",
         {"a.c", "late.c"},
         {},
         {"a.c", "late.c"},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args, c.input);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const auto json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["files"].get<Names>(), c.files) << c.name;
        EXPECT_EQ(json["binarySkipped"].get<Names>(), c.skipped) << c.name;
        // Only late.c copies a.c; no file met twice was compared with itself.
        const std::size_t classes = c.files.back() == "late.c" ? 1 : 0;
        EXPECT_EQ(json["classes"].size(), classes) << c.name << "\n" << r.out;
    }
}

TEST_F(InputRules, BadListsAndNamedBinaryFilesGiveOneLineAndStatusTwo) {
    const std::string nulHint = "it holds a NUL byte; names that end in NUL need -0";
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> input;
        std::string err;
    };
    const Case cases[] = {
        {{"--files-from", "-", "--files-from", "-"},
         {},
         "option '--files-from -' given twice: standard input can be read only once"},
        {{"--files-from", "nul.txt"}, {}, "cannot read file list 'nul.txt': " + nulHint},
        {{"--files-from", "list1", "--files-from", "-"},
         "a.c\0d/x.c\0"s,
         "cannot read file list from standard input: " + nulHint},
        {{"bin/prog.c"}, {}, "Cannot analyse bin/prog.c: " + kBinaryRefusal},
        {{"a.c", "bin/prog.c"}, {}, "Cannot analyse bin/prog.c: " + kBinaryRefusal},
        {{"--files-from", "onlybin"},
         {},
         "no input files: the only file found, 'bin/prog.c', looks binary"},
        {{"--files-from", "onlybin", "--files-from", "-"},
         "bin/prog.c\nbin/../bin/prog.c\n",
         "no input files: the only file found, 'bin/prog.c', looks binary"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run(c.args, c.input.value_or(""));
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, "twinscope-cli: " + c.err + "\n");
    }
}

// What was left out shows in the summary, and -v names each file.
TEST_F(InputRules, SkippedFilesAreCountedAndVerboseNamesThem) {
    const CliResult quiet = Run({"bin", "a.c"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_TRUE(quiet.err.ends_with(", 0 clone classes, 1 binary file skipped\n")) << quiet.err;

    const CliResult matches = Run({"--format", "matches", "bin", "a.c", "./a.c"});
    ASSERT_EQ(matches.status, 0) << matches.err;
    EXPECT_TRUE(matches.err.starts_with("Processed 8 lines in ")) << matches.err;
    EXPECT_TRUE(matches.err.ends_with(", 1 binary file skipped\n")) << matches.err;

    const CliResult verbose = Run({"-v", "-q", "bin", "a.c", "./a.c", "link.c"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.err,
              "bin/t.c: none\n"
              "a.c: none\n"
              "bin/prog.c: skipped, looks binary\n"
              "./a.c: skipped, the same file as 'a.c'\n"
              "link.c: skipped, the same file as 'a.c'\n");

    const CliResult none = Run({"a.c", "d"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err.find("skipped"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace twinscope::clitest
