// twinscope-cli run as a program: which files it reads (git, --no-git,
// --files-from) and the language options.
#include <gtest/gtest.h>

#include "core/ChildProcess.h"
#include "core/Languages.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

const char* const kFourLines = "int a;\nint b;\nint c;\nint d;\n";

class CliInputs : public ::testing::Test {
protected:
    CliResult Run(const std::vector<std::string>& args, const RunSetup& setup = {}) {
        return RunCli(args, dir.Path(), setup);
    }
    ScratchDir dir;
};

// An ignored copy of a file makes the only duplicate: reading it or not shows
// in the match lines.
TEST_F(CliInputs, AWorkTreeIsReadThroughGitUnlessGitIsOffOrMissing) {
    if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
        GTEST_SKIP() << "git is not installed";
    dir.Write("tree/.gitignore", "build/\n");
    dir.Write("tree/a.c", kFourLines);
    dir.Write("tree/b.c", "x();\ny();\nz();\n");
    dir.Write("tree/build/copy.c", kFourLines);
    ASSERT_EQ(
        RunChild({"git", "-C", (dir.Path() / "tree").string(), "init", "-q"}, 4096).exitStatus, 0);
    const std::vector<std::string> args{"-q", "-t", "3", "--format", "matches", "tree"};

    const CliResult git = Run(args);
    EXPECT_EQ(git.status, 0) << git.err;
    EXPECT_EQ(git.out, "");
    EXPECT_EQ(git.err, "");

    std::vector<std::string> noGitArgs = args;
    noGitArgs.insert(noGitArgs.begin(), "--no-git");
    const CliResult onDisk = Run(noGitArgs);
    EXPECT_EQ(onDisk.status, 0) << onDisk.err;
    EXPECT_NE(onDisk.out, "");
    EXPECT_EQ(onDisk.err, "");

    // As from a git hook: at the top of the work tree with GIT_DIR=.git.
    RunSetup hook;
    hook.env = {{"GIT_DIR", ".git"}};
    dir.Write("tree/sub/copy.c", kFourLines);
    dir.Write("tree/sub/build/copy.c", kFourLines);
    const CliResult fromHook =
        RunCli({"-q", "-t", "3", "--format", "matches", "sub"}, dir.Path() / "tree", hook);
    EXPECT_EQ(fromHook.status, 0) << fromHook.err;
    EXPECT_EQ(fromHook.out, "");
    EXPECT_EQ(fromHook.err, "");
    std::filesystem::remove_all(dir.Path() / "tree" / "sub");

    RunSetup withoutGit;
    withoutGit.env = {{"PATH", (dir.Path() / "no-bin").string()}};
    const CliResult missing = Run(args, withoutGit);
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(missing.out, onDisk.out);
    EXPECT_EQ(missing.err,
              "twinscope-cli: note: cannot list the files of 'tree' through git (git not found); "
              "reading every file in it, ignored ones too\n");

    // A note met before the walk stops still comes first.
    const CliResult stopped = Run({"-q", "tree/build", "missing.c"});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.err,
              "twinscope-cli: note: git ignores every file in 'tree/build'; reading them all\n"
              "twinscope-cli: cannot open 'missing.c': No such file or directory\n");
}

TEST_F(CliInputs, FilesFromAListAreTakenAsPathsGivenOnTheCommandLine) {
    using namespace std::string_literals;
    dir.Write("a.c", kFourLines);
    dir.Write("b.c", kFourLines);
    dir.Write("d/c.c", "x();\ny();\nz();\n");
    dir.Write("notes.txt", kFourLines);  // named, so taken whatever the patterns say
    const std::vector<std::string> base{"-q", "-t", "3", "--format", "matches"};
    auto run = [&](std::vector<std::string> args, std::optional<std::string> input = {}) {
        args.insert(args.begin(), base.begin(), base.end());
        RunSetup setup;
        setup.stdinBytes = std::move(input);
        return Run(args, setup);
    };
    const CliResult reference = run({"a.c", "b.c", "d", "notes.txt"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out, "");

    dir.Write("lines.txt", "a.c\nb.c\n\nd\nnotes.txt\n");
    dir.Write("nul.txt", "a.c\0b.c\0d\0notes.txt\0"s);
    dir.Write("rest.txt", "d\r\nnotes.txt");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> input;
    };
    const Case cases[] = {
        {"a file, one name a line", {"--files-from", "lines.txt"}, {}},
        {"a file, NUL-separated", {"--files-from", "nul.txt", "-0"}, {}},
        {"standard input, one name a line", {"--files-from", "-"}, "a.c\nb.c\n\nd\nnotes.txt\n"},
        {"standard input, NUL-separated", {"--null", "--files-from=-"}, "a.c\0b.c\0d\0notes.txt"s},
        {"after the PATHs, CR LF line ends", {"a.c", "b.c", "--files-from", "rest.txt"}, {}},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, reference.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
}

TEST_F(CliInputs, BadListsAndLanguageNamesGiveOneLineAndStatusTwo) {
    dir.Write("a.c", kFourLines);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--files-from", "missing.txt"},
         "cannot read file list 'missing.txt': No such file or directory"},
        {{"--files-from", "-"}, "no input files: the file list on standard input names none"},
        {{"--files-from", "."}, "cannot read file list '.': is a directory"},
        {{"--lang", "cobolt", "a.c"}, "unknown language 'cobolt' for --lang (see --list-langs)"},
        {{"--lang=", "a.c"}, "unknown language '' for --lang (see --list-langs)"},
    };
    for (const auto& [args, message] : cases) {
        RunSetup setup;
        setup.stdinBytes = "";
        const CliResult r = Run(args, setup);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        EXPECT_EQ(r.err, "twinscope-cli: " + message + "\n");
    }
}

// Files of endings and names that --list-langs lists, which the default walk
// once passed over (a tree of .tsx files had "no matching files").
TEST_F(CliInputs, TheDefaultWalkTakesEveryListedEndingAndName) {
    const char* const files[] = {"web/App.tsx", "web/Old.jsx", "lib/m.mjs",    "lib/c.cjs",
                                 "build.kts",   "stubs/x.pyi", "etc/rc.zsh",   "Gemfile",
                                 "GNUmakefile", "ci.yaml",     "src/impl.inl", "OLD.C",
                                 "PAYROLL.CBL", "makefile"};
    // Words alone: a lexed file's tokens and an unlexed file's text agree.
    const std::string block = "call one two\ncall three four\ncall five six\n";
    for (const char* file : files)
        dir.Write(std::string("tree/") + file, block);
    dir.Write("tree/notes.txt", block);
    const CliResult r = Run({"-q", "--no-git", "-t", "3", "--min-tokens", "0", "tree"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("  [")), "3 lines, 14 copies") << r.out;
    for (const char* file : files)
        EXPECT_NE(r.out.find(std::string("  tree/") + file + ":1-3\n"), std::string::npos) << file;

    dir.Write("react/a/View.tsx", block);
    dir.Write("react/b/View.tsx", block);
    const CliResult react = Run({"-q", "--no-git", "-t", "3", "--min-tokens", "0", "react"});
    EXPECT_EQ(react.status, 0) << react.err;
    EXPECT_NE(react.out.find("3 lines, 2 copies"), std::string::npos) << react.out;
}

TEST_F(CliInputs, ListLangsPrintsTheSetsAndLangTakesTheirNames) {
    const CliResult list = Run({"--list-langs"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, LanguageListText());
    EXPECT_EQ(list.err, "");
    EXPECT_NE(list.out.find("\nfortran-free  "), std::string::npos) << list.out;

    dir.Write("a.c", kFourLines);
    for (const char* name : {"c-like", "COBOL", "none"}) {
        const CliResult r = Run({"-q", "--lang", name, "a.c"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
}

}  // namespace
}  // namespace twinscope::clitest
