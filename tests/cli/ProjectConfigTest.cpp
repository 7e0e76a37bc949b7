// .twinscope.toml: the arguments it gives a run, the command line winning,
// and one error naming the line and key for every kind of mistake.
#include <gtest/gtest.h>

#include "cli/CliError.h"
#include "cli/ProjectConfig.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

using Args = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so every test starts with its own scratch
// folder and no settings file in it.
class ProjectConfig : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so a build without the TOML
        // parser reports these tests as skipped rather than failed.
        if (!ProjectConfigSupported())
            GTEST_SKIP() << "built without toml++";
    }
    // Rewrites the same file on each call, so a loop over cases sees only the text of its own
    // case. The path is handed over explicitly; the working folder plays no part until the program
    // itself is run in the last test.
    Args With(const std::string& toml, const Args& args) {
        return WithProjectConfig(args, dir.Write(".twinscope.toml", toml));
    }
    // Turns the thrown CliError into its text for comparison. Input that is accepted gives "",
    // which can't equal an expected message, so a mistake that goes unnoticed fails its case. An
    // exception of another type passes through and fails the test.
    std::string Error(const std::string& toml, const Args& args = {"src"}) {
        try {
            With(toml, args);
        } catch (const CliError& e) {
            return e.what();
        }
        return "";
    }
    clitest::ScratchDir dir;
};

TEST_F(ProjectConfig, OptionsGoBeforeTheCommandLineWhichWins) {
    // Covers each way a value becomes arguments: an array repeats its option once per item, true
    // gives the bare option, false gives nothing (no expected list holds --no-git), and numbers
    // and strings follow their option as separate arguments.
    const std::string toml =
        "paths = [\"src\", \"include\"]\n"
        "threshold = 6\n"
        "exclude = [\"gen\", \"*.pb.cc\"]\n"
        "shape = true\n"
        "no-git = false\n"
        "fail-above = 2.5\n"
        "lang = \"c-like\"\n";
    struct Case {
        Args args;
        Args expected;
    };
    const Case cases[] = {
        // Keys in the file's (sorted) order, then the command line; the
        // file's paths only when the command line names none.
        {{},
         {"--exclude", "gen", "--exclude", "*.pb.cc", "--fail-above", "2.5", "--lang", "c-like",
          "--shape", "--threshold", "6", "--", "src", "include"}},
        {{"-q", "lib"},
         {"--exclude", "gen", "--exclude", "*.pb.cc", "--fail-above", "2.5", "--lang", "c-like",
          "--shape", "--threshold", "6", "-q", "lib"}},
        // A value on the command line replaces the file's, in any spelling;
        // its list replaces the file's list; a value that looks like an
        // option is a value.
        {{"-t5", "--exclude=x", "--fail-above", "-1", "--lang", "none", "--", "a"},
         {"--shape", "-t5", "--exclude=x", "--fail-above", "-1", "--lang", "none", "--", "a"}},
        // Any choice of comment rules replaces the file's.
        {{"--no-settings"},
         {"--exclude", "gen", "--exclude", "*.pb.cc", "--fail-above", "2.5", "--shape",
          "--threshold", "6", "--no-settings", "--", "src", "include"}},
        // "--" already given without paths: the file's paths follow it.
        {{"-q", "--"},
         {"--exclude", "gen", "--exclude", "*.pb.cc", "--fail-above", "2.5", "--lang", "c-like",
          "--shape", "--threshold", "6", "-q", "--", "src", "include"}},
        // Left alone.
        {{"--no-config", "x"}, {"--no-config", "x"}},
        {{"--help"}, {"--help"}},
        {{"--list-langs"}, {"--list-langs"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(With(toml, c.args), c.expected) << ::testing::PrintToString(c.args);
}

// The file names baseline-ref first, yet --baseline comes first in the result, because the keys
// arrive sorted.
TEST_F(ProjectConfig, OptionsThatNeedAnotherAreTakenAlone) {
    EXPECT_EQ(With("baseline-ref = \"origin/main\"\nbaseline = \"b.json\"\n", {"src"}),
              (Args{"--baseline", "b.json", "--baseline-ref", "origin/main", "src"}));
}

TEST_F(ProjectConfig, EscapesGiveOtherCharacters) {
    // The doubled backslash leaves a TOML escape of plain ASCII in the file, as the reader
    // demands. Decoded, U+00E9 is the two UTF-8 bytes C3 A9. A single string also stands for a
    // list of one.
    EXPECT_EQ(With("exclude = \"caf\\u00e9\"\n", {"src"}),
              (Args{"--exclude", "caf\xc3\xa9", "src"}));
}

TEST_F(ProjectConfig, NoFileChangesNothing) {
    const Args args{"-t", "4", "src"};
    // A missing file is no error and acts like an empty one, unlike a path that exists but can't
    // be read.
    EXPECT_EQ(WithProjectConfig(args, (dir.Path() / "missing.toml").string()), args);
    EXPECT_EQ(With("", args), args);
}

TEST_F(ProjectConfig, MistakesNameTheLineAndKey) {
    // The messages quote the path as it was passed in, here the full one that With() writes to.
    const std::string file = "'" + (dir.Path() / ".twinscope.toml").string() + "'";
    struct Case {
        const char* toml;
        const char* message;  // after "FILE line "
    };
    const Case cases[] = {
        {"threshold = 5\n\ntreshold = 4\n", "3: unknown key 'treshold'"},
        {"threshold = \"4\"\n", "1: 'threshold' takes a whole number"},
        {"threshold = 1\n", "1: bad threshold '1': expected a whole number of 2 or more"},
        {"jobs = 1.5\n", "1: 'jobs' takes a whole number"},
        {"fail-above = 101\n",
         "1: bad value '101' for --fail-above: expected a percentage from 0 to 100"},
        {"fail-above = \"5\"\n", "1: 'fail-above' takes a number"},
        {"shape = \"yes\"\n", "1: 'shape' takes true or false"},
        {"format = [\"json\"]\n", "1: 'format' takes a string"},
        {"format = \"yaml\"\n",
         "1: bad value 'yaml' for --format: expected text, matches, json, sarif, github, "
         "codeclimate, xml, markdown, csv or html"},
        {"lang = \"klingon\"\n", "1: unknown language 'klingon' for --lang (see --list-langs)"},
        {"exclude = [\"a\",\n  2]\n", "2: 'exclude' takes strings"},
        {"paths = [1]\n", "1: 'paths' takes strings"},
        {"help = true\n", "1: unknown key 'help'"},
        {"list-langs = true\n", "1: unknown key 'list-langs'"},
        {"t = 5\n", "1: unknown key 't'"},
        {"[exclude]\nx = 1\n", "1: 'exclude' takes a string or an array of them"},
        // Only ASCII: the TOML reader misbehaves on some other characters.
        {"threshold = 5\n# \xc3\xa9t\xc3\xa9\n",
         "2: a character beyond ASCII; write it as \\uXXXX "
         "in a double-quoted string"},
        {"caf\xc3\xa9 = 1\n",
         "1: a character beyond ASCII; write it as \\uXXXX in a "
         "double-quoted string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Error(c.toml), file + " line " + c.message) << c.toml;
    // TOML syntax: the parser's own words, on one line, at the line.
    const std::string syntax = Error("threshold = 5\nexclude = = 1\n");
    // Only the prefix is compared, since the rest is the wording of toml++ and may change with the
    // library.
    EXPECT_TRUE(syntax.starts_with(file + " line 2: ")) << syntax;
    // A control character and a byte that is never valid UTF-8, with a line break between them,
    // must not spread the message over several lines.
    EXPECT_EQ(Error("\x01\n\xff").find('\n'), std::string::npos);
}

TEST_F(ProjectConfig, AFileThatCannotBeReadIsAnError) {
    // One byte over 1 MiB (1,048,577). A row of '#' is a valid TOML comment, so the size is the
    // only reason to refuse it.
    const std::string big = dir.Write(".twinscope.toml", std::string((1 << 20) + 1, '#'));
    EXPECT_THROW(WithProjectConfig({"src"}, big), CliError);
    std::filesystem::create_directory(dir.Path() / "folder.toml");
    EXPECT_THROW(WithProjectConfig({"src"}, (dir.Path() / "folder.toml").string()), CliError);
}

// The program reads the file of its working folder.
TEST_F(ProjectConfig, TheProgramRunsWithTheFileOfItsWorkingFolder) {
    dir.Write("src/a.c", "int a;\nint b;\nint c;\nint d;\nx();\nint a;\nint b;\nint c;\nint d;\n");
    dir.Write(".twinscope.toml",
              "paths = [\"src/a.c\"]\nthreshold = 4\nmin-tokens = 0\nformat = \"matches\"\n");
    // The command line gives neither input, threshold nor format; all three must come from the
    // file for the match to appear.
    clitest::CliResult r = clitest::RunCli({"-q"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Matched 4 executable lines starting at 1 and 6\n");
    // The 5 replaces the file's 4 and is one more than the repeat has, so nothing is printed and
    // the run still succeeds.
    r = clitest::RunCli({"-q", "-t", "5"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // With the file ignored, the path, format and threshold have to be given here to get the same
    // match.
    r = clitest::RunCli({"-q", "--no-config", "--format", "matches", "-t", "4", "src/a.c"},
                        dir.Path());
    EXPECT_EQ(r.out, "Matched 4 executable lines starting at 1 and 6\n");
    // Replaces the good file and stays in place for the --help run below, which must succeed in
    // spite of it.
    dir.Write(".twinscope.toml", "treshold = 4\n");
    r = clitest::RunCli({"src"}, dir.Path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Here the program finds the file itself, so the message has the bare name instead of a full
    // path.
    EXPECT_EQ(r.err, "twinscope-cli: '.twinscope.toml' line 1: unknown key 'treshold'\n");
    // --help still helps.
    EXPECT_EQ(clitest::RunCli({"--help"}, dir.Path()).status, 0);
}

}  // namespace
}  // namespace twinscope::cli
