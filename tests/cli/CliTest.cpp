// twinscope-cli run as a program: exact stdout, stderr, exit status and
// report bytes on small fixtures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "core/Clones.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

namespace fs = std::filesystem;

// A run of four equal lines, twice, apart by one other line.
const char* const kDup4 = "int a;\nint b;\nint c;\nint d;\nx();\nint a;\nint b;\nint c;\nint d;\n";
const char* const kDup4Match = "Matched 4 executable lines starting at 1 and 6\n";
const char* const kThreeLines = "int a;\nint b;\nint c;\n";

// "Processed N lines in T" with the window's time text, nothing else.
void ExpectSummary(const std::string& err, int lines) {
    // regex_match has to cover the whole text, so a warning before the summary or a second line
    // after it fails the check. The text after the milliseconds is optional because it depends on
    // how long the run took.
    EXPECT_TRUE(std::regex_match(err, std::regex("Processed " + std::to_string(lines) +
                                                 " lines in [0-9]+ milliseconds(: [^\n]*)?\n")))
        << err;
}

// Googletest builds a new fixture object for each test, so each test starts with its own scratch
// folder and cannot see files left by another.
class Cli : public ::testing::Test {
protected:
    // The program runs with the scratch folder as its working folder. That is why tests can pass
    // short relative names such as a.c and expect the same names back in messages and reports.
    CliResult Run(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}) {
        return RunCli(args, dir.Path(), env);
    }
    ScratchDir dir;
};

// Options are tried before and after the file name and with the value separate (-t 4), joined
// (-t4) or after an equals sign (--threshold=5).
TEST_F(Cli, SingleFileListsTheMatchLines) {
    dir.Write("a.c", kDup4);
    CliResult r = Run({"--format", "matches", "-t", "4", "a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDup4Match);
    // All nine lines of the file count, x() included, not just the eight that belong to a copy.
    ExpectSummary(r.err, 9);

    // The threshold bounds what is listed; --fail-on-duplicates turns a
    // listed duplicate into status 1 and nothing else.
    r = Run({"--format", "matches", "--threshold=5", "--fail-on-duplicates", "a.c"});
    // The longest repeated run is four lines, so a threshold of 5 lists nothing, and
    // --fail-on-duplicates then has nothing to turn into a failure.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    r = Run({"--format", "matches", "a.c", "-t4", "--fail-on-duplicates", "--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kDup4Match);
    // --quiet drops the summary from stderr but leaves the match list on stdout and the exit
    // status as they were.
    EXPECT_EQ(r.err, "");
}

// The same command runs twice, first without and then with the folder out. The only change between
// the runs is that folder, so the second result shows that the missing folder alone caused the
// failure.
TEST_F(Cli, SingleFileReportNamesTheFileAsGiven) {
    dir.Write("src/a.c", kDup4);
    const CliResult r = Run({"-q", "-t", "4", "--report", "out/r.txt", "src/a.c"});
    ASSERT_EQ(r.status, 2);  // the report's folder does not exist
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "twinscope-cli: cannot write report 'out/r.txt': No such file or directory\n");

    fs::create_directory(dir.Path() / "out");
    const CliResult ok = Run({"-q", "-t", "4", "--report", "out/r.txt", "src/a.c"});
    EXPECT_EQ(ok.status, 0);
    // A report line ends in CR LF and adds the file name as typed, while the same match on stdout
    // ends in a bare LF and names no file.
    EXPECT_EQ(dir.Read("out/r.txt"),
              "Matched 4 executable lines starting at 1 and 6 of src/a.c\r\n");
}

// Three ways of hiding the clash are tried: the same spelling, a path with dot segments, and a
// symbolic link. The message has to repeat the report name as the user wrote it, not the resolved
// path.
TEST_F(Cli, AReportIsNeverWrittenOverAnInputFile) {
    dir.Write("src/a.c", kDup4);
    dir.Write("src/b.c", kThreeLines);
    fs::create_symlink("src/b.c", dir.Path() / "link.c");
    struct Case {
        std::vector<std::string> args;
        std::string report;  // as named in the message
    } cases[] = {
        {{"--report", "src/a.c", "src/a.c"}, "src/a.c"},
        {{"--report", "./src/../src/b.c", "src/a.c", "src/b.c"}, "./src/../src/b.c"},
        {{"--report", "link.c", "src"}, "link.c"},  // the same file through a link
    };
    // In the last case only the folder src is given, so b.c becomes an input through the directory
    // walk. The check therefore has to cover the files found, not just the names on the command
    // line.
    for (const auto& c : cases) {
        std::vector<std::string> args{"-t", "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << c.report;
        EXPECT_EQ(r.out, "") << c.report;
        EXPECT_EQ(r.err, "twinscope-cli: cannot write report '" + c.report +
                             "': it is one of the input files\n");
    }
    // The inputs are read back after all the refused runs, since a file that was opened for
    // writing and truncated before the refusal would show up here as empty.
    EXPECT_EQ(dir.Read("src/a.c"), kDup4);
    EXPECT_EQ(dir.Read("src/b.c"), kThreeLines);

    // Nor over the settings file of the run.
    dir.Write("s.ini", "[CONFIG]\nMINLINES=4\n");
    // No -t is given, so the settings file really is in use by this run. The ./ prefix makes the
    // two spellings differ while they still name one file.
    const CliResult r = Run({"--settings", "s.ini", "--report", "./s.ini", "src/a.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "twinscope-cli: cannot write report './s.ini': it is the settings file\n");
    EXPECT_EQ(dir.Read("s.ini"), "[CONFIG]\nMINLINES=4\n");
}

// Two outputs on one file would leave only the one written last; the file
// is recognised however it is named, whether it exists yet or not.
TEST_F(Cli, TwoOutputsNeverShareAFile) {
    dir.Write("a.c", kDup4);
    dir.Write("old.txt", "old\n");
    fs::create_directory(dir.Path() / "sub");
    // linked/x and sub/x are the same file although x does not exist yet, so comparing existing
    // files is not enough: the parent folder has to be resolved as well.
    fs::create_directory_symlink("sub", dir.Path() / "linked");
    fs::create_symlink("old.txt", dir.Path() / "to-old");
    fs::create_symlink("new.txt", dir.Path() / "to-new");  // dangling
    struct Case {
        std::vector<std::string> args;
        std::string message;  // "" : the run succeeds
    } cases[] = {
        {{"--report", "r.txt", "--write-baseline", "r.txt"},
         "options '--report' and '--write-baseline' name the same file ('r.txt' and 'r.txt')"},
        {{"--report", "r.txt", "-o", "json=./sub/../r.txt"},
         "options '--report' and '-o json' name the same file ('r.txt' and './sub/../r.txt')"},
        {{"-o", "json=sub/x", "-o", "sarif=linked/x"},
         "options '-o json' and '-o sarif' name the same file ('sub/x' and 'linked/x')"},
        {{"--write-baseline", "old.txt", "-o", "csv=to-old"},
         "options '--write-baseline' and '-o csv' name the same file ('old.txt' and 'to-old')"},
        {{"--report", "to-new", "-o", "json=" + (dir.Path() / "new.txt").string()},
         "options '--report' and '-o json' name the same file ('to-new' and '" +
             (dir.Path() / "new.txt").string() + "')"},
        {{"--report", "r.txt", "--write-baseline", "b.json", "-o", "json=j.json"}, ""},
        {{"--report", "/dev/null", "--write-baseline", "/dev/null"}, ""},
    };
    // The two cases with an empty message come last and must succeed. Two outputs on /dev/null are
    // accepted because a device that discards its data has no earlier output to lose.
    for (const Case& c : cases) {
        std::vector<std::string> args{"-q", "-t", "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.emplace_back("a.c");
        // Each case begins with two option and value pairs, so elements 1 and 3 are the two output
        // values and serve to label a failure. A new case has to keep that shape or this indexing
        // goes out of range.
        const std::string name = c.args[1] + " " + c.args[3];
        const CliResult r = Run(args);
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, "twinscope-cli: " + c.message + "; each output needs a file of its own\n")
            << name;
        // Refused before anything was written.
        EXPECT_FALSE(fs::exists(dir.Path() / "sub/x")) << name;
        // Writing through the dangling link to-new would create its target, so it is new.txt that
        // has to stay absent.
        EXPECT_FALSE(fs::exists(dir.Path() / "new.txt")) << name;
        EXPECT_EQ(dir.Read("old.txt"), "old\n") << name;
        // A leftover r.txt would make the next case start with an existing file instead of one yet
        // to be created. Removing a file that is not there is no error.
        fs::remove(dir.Path() / "r.txt");
    }
}

// Joining puts one header line before each file that has non-blank lines and drops the blank ones.
// Here a.c has its header at 1 and code at 2 to 4, b.c has its header at 5 and code at 6 to 8, and
// e.c gets no header at all.
TEST_F(Cli, SeveralFilesAreJoinedUnderHeaderLines) {
    dir.Write("a.c", kThreeLines);
    dir.Write("e.c", "\n  \n");  // contributes nothing
    dir.Write("b.c", "\nint a;\n\nint b;\nint c;\n");
    const CliResult r =
        Run({"--format", "matches", "-q", "-t", "3", "--report", "r.txt", "a.c", "e.c", "b.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Matched 3 executable lines starting at 2 and 6\n");
    // With several contributing files the report names the two files instead of the line numbers,
    // and e.c does not appear because it holds no copy.
    EXPECT_EQ(dir.Read("r.txt"), "3 executable lines from a.c and b.c\r\n");

    const CliResult json = Run({"--lang", "none", "--min-tokens", "0", "-t", "3", "--format",
                                "json", "--with-pairs", "a.c", "e.c", "b.c"});
    EXPECT_EQ(json.status, 0);
    // The fingerprint of the three compared lines, as found in the listing.
    const std::string fingerprint =
        FingerprintHex(LinesFingerprint({"int a;", "int b;", "int c;"}));
    EXPECT_EQ(
        json.out,
        "{\n"
        "  \"version\": 3,\n"
        "  \"inputs\": [\"a.c\", \"e.c\", \"b.c\"],\n"
        "  \"files\": [\n    \"a.c\",\n    \"e.c\",\n    \"b.c\"\n  ],\n"
        "  \"binarySkipped\": [],\n"
        "  \"linksOutside\": [],\n"
        "  \"specialSkipped\": [],\n"
        "  \"fileRules\": [\"none\", \"none\", \"none\"],\n"
        "  \"multiFile\": true,\n"
        "  \"threshold\": 3,\n"
        "  \"counts\": {\"files\": 3, \"lines\": 8, \"executableLines\": 8, "
        "\"duplicates\": 1},\n"
        "  \"duplicates\": [\n"
        "    {\"length\": 3, \"match\": \"Matched 3 executable lines starting at 2 and 6\", "
        "\"copies\": [\n"
        "      {\"file\": \"a.c\", \"startLine\": 1, \"endLine\": 3, \"first\": 2, "
        "\"last\": 4},\n"
        "      {\"file\": \"b.c\", \"startLine\": 2, \"endLine\": 5, \"first\": 6, "
        "\"last\": 8}\n"
        "    ]}\n"
        "  ],\n"
        "  \"summary\": {\"files\": 3, \"lines\": 8, \"executableLines\": 6, "
        "\"duplicatedLines\": 6, \"duplicatedPercent\": 100.00, \"classes\": 1},\n"
        "  \"classes\": [\n"
        "    {\"fingerprint\": \"" +
            fingerprint +
            "\", \"length\": 3, \"copies\": [\n"
            "      {\"file\": \"a.c\", \"startLine\": 1, \"endLine\": 3, \"overlaps\": false},\n"
            "      {\"file\": \"b.c\", \"startLine\": 2, \"endLine\": 5, \"overlaps\": false}\n"
            "    ]}\n"
            "  ]\n"
            "}\n");
    ExpectSummary(json.err, 8);
}

// Both files hold the same three lines, so the expected match and report are those of the plain
// two-file case. Only the indentation differs, and it must not change which files are named.
TEST_F(Cli, ReportFindsFilesByLineNumberWhenTheStepIsNotOne) {
    // The first file begins with an indented line, so the joined listing's
    // line step reads as 3; the step formula would name no file and a.c.
    const char* const indented = "    x = 1;\n    y = 2;\nz = 3;\n";
    dir.Write("a.c", indented);
    dir.Write("b.c", indented);
    const CliResult r =
        Run({"--format", "matches", "-q", "-t", "3", "--report", "r.txt", "a.c", "b.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Matched 3 executable lines starting at 2 and 6\n");
    EXPECT_EQ(dir.Read("r.txt"), "3 executable lines from a.c and b.c\r\n");
}

// What decides the report's form is how many files contribute lines, not whether a directory was
// given: blank.h is found by the walk but adds nothing, so the line names d/a.c alone.
TEST_F(Cli, ADirectoryWithOneContributingFileUsesTheSingleFileForm) {
    dir.Write("d/a.c", kDup4);
    dir.Write("d/blank.h", "\n\n");
    const CliResult r = Run({"--format", "matches", "-q", "-t", "4", "--report", "r.txt", "d"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Ten joined lines: numbers 01 to 10.
    EXPECT_EQ(r.out, "Matched 4 executable lines starting at 02 and 07\n");
    // The header takes 01, the first copy 02 to 05, x() 06 and the second copy 07 to 10. The
    // numbers are padded to the width of the last one, and the report keeps that padding.
    EXPECT_EQ(dir.Read("r.txt"), "Matched 4 executable lines starting at 02 and 07 of d/a.c\r\n");
}

TEST_F(Cli, DirectoriesAreWalkedInByteOrderWithIncludesAndExcludes) {
    for (const char* name : {"t/src/b.c", "t/src/a-b.c", "t/src/a/x.h", "t/src/gen/g.cpp",
                             "t/build/o.c", "t/notes.txt", "t/src/Z.c"}) {
        dir.Write(name, kThreeLines);
    }
    fs::create_directory_symlink("src", dir.Path() / "t" / "loop");  // never followed
    fs::create_symlink("notes.txt", dir.Path() / "t" / "linked.c");  // a file: taken
    fs::create_symlink("missing", dir.Path() / "t" / "dangling.c");  // nothing to read
    ::mkfifo((dir.Path() / "t" / "pipe.c").c_str(), 0600);           // would block: skipped

    // Returns only the files array, up to the first closing bracket, which works as long as no
    // fixture name contains one. The opening bracket in the search text keeps it from matching the
    // numeric files entries of counts and summary. EXPECT is used because ASSERT cannot return
    // from a lambda that yields a string.
    auto filesOf = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all{"-q", "--format", "json"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = Run(all);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto from = r.out.find("\"files\": [");
        const auto to = r.out.find(']', from);
        return r.out.substr(from, to - from + 1);
    };
    // Byte order puts capital Z before the small letters, and a-b.c before a/x.h because '-'
    // (0x2D) sorts below '/' (0x2F). A walk that sorted each folder by itself, or by locale, could
    // give another order.
    EXPECT_EQ(filesOf({"t"}),
              "\"files\": [\n    \"t/build/o.c\",\n    \"t/linked.c\",\n    \"t/src/Z.c\",\n"
              "    \"t/src/a-b.c\",\n    \"t/src/a/x.h\",\n    \"t/src/b.c\",\n"
              "    \"t/src/gen/g.cpp\"\n  ]");
    // An exclude pattern may be a bare folder name, a wildcard on the file name or a path below
    // the given directory. The slash at the end of t/ must not be doubled in the names.
    EXPECT_EQ(filesOf({"--exclude", "build", "--exclude", "*.h", "--exclude", "src/gen", "t/"}),
              "\"files\": [\n    \"t/linked.c\",\n    \"t/src/Z.c\",\n    \"t/src/a-b.c\",\n"
              "    \"t/src/b.c\"\n  ]");
    // Given include patterns replace the default endings, so the .c files drop out. linked.c drops
    // out too although it points to notes.txt, because the pattern is matched against the link's
    // own name.
    EXPECT_EQ(filesOf({"--include", "*.txt", "--include", "src/gen/*", "t"}),
              "\"files\": [\n    \"t/notes.txt\",\n    \"t/src/gen/g.cpp\"\n  ]");
    // A file named on the command line is taken whatever the patterns say,
    // in the order given.
    EXPECT_EQ(filesOf({"--include", "*.cpp", "t/notes.txt", "t/src/gen"}),
              "\"files\": [\n    \"t/notes.txt\",\n    \"t/src/gen/g.cpp\"\n  ]");

    // The default endings take the sources of every bundled settings file.
    for (const char* name : {"l/pay.cob", "l/old.cbl", "l/calc.f", "l/new.f90", "l/run.sh",
                             "l/tool.pl", "l/prog.nsp", "l/sub.nss", "l/q.sql", "l/u.pas"}) {
        dir.Write(name, kThreeLines);
    }
    EXPECT_EQ(filesOf({"l"}),
              "\"files\": [\n    \"l/calc.f\",\n    \"l/new.f90\",\n    \"l/old.cbl\",\n"
              "    \"l/pay.cob\",\n    \"l/prog.nsp\",\n    \"l/q.sql\",\n    \"l/run.sh\",\n"
              "    \"l/sub.nss\",\n    \"l/tool.pl\",\n    \"l/u.pas\"\n  ]");
}

// d/top.c is readable and holds a duplicate, so a run that merely skipped the deep folder would
// print a match and hide the gap. The run has to fail as a whole instead.
TEST_F(Cli, AFileTooDeepToReadIsAnErrorNotPassedOver) {
    // A chain of folders whose path outgrows PATH_MAX, built and removed
    // through descriptors because no path can reach its bottom.
    dir.Write("d/top.c", kDup4);
    const std::string part(100, 'p');
    std::vector<int> fds{::open((dir.Path() / "d").c_str(), O_RDONLY | O_DIRECTORY)};
    ASSERT_GE(fds.back(), 0);
    // Each level adds 101 characters, name and slash, so 50 levels give 5050, beyond the 4096 of
    // PATH_MAX on Linux, while each name stays within the limit for a single name.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(::mkdirat(fds.back(), part.c_str(), 0700), 0);
        // Each folder is opened relative to the one above it, so no long path is ever passed to
        // the system. The descriptors are kept because the removal below needs them again.
        fds.push_back(::openat(fds.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
    }
    const int deep = ::openat(fds.back(), "deep.c", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(deep, 0);
    // kThreeLines is three lines of 7 bytes, so 21 bytes without the terminating zero.
    ASSERT_EQ(::write(deep, kThreeLines, 21), 21);
    ::close(deep);

    const CliResult r = Run({"-t", "4", "d"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can only match at the very start, so this tests for a prefix. The full
    // path is left out because the exact name at which opening fails is not what matters here.
    EXPECT_EQ(r.err.rfind("twinscope-cli: cannot open 'd/" + part + "/", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("': File name too long\n")) << r.err;

    ::unlinkat(fds.back(), "deep.c", 0);
    // A folder can be removed only when it is empty, so the chain is taken down from the bottom:
    // folder i is closed, then removed through its parent's descriptor i - 1. The loop stops at 1,
    // leaving d itself, whose descriptor is closed last.
    for (std::size_t i = fds.size() - 1; i > 0; --i) {
        ::close(fds[i]);
        EXPECT_EQ(::unlinkat(fds[i - 1], part.c_str(), AT_REMOVEDIR), 0);
    }
    ::close(fds[0]);
}

// The sources of the threshold are tried one after another on the same file, whose run of four
// lines is listed at 4 and not at 5. Whether the match appears therefore tells which value was in
// force.
TEST_F(Cli, SettingsFileInEachMode) {
    dir.Write("a.c", kDup4);
    const std::string bin = (dir.Path() / "bin").string();
    fs::create_directories(bin);
    // The program also looks for settings in its own folder. Running a copy lets the test place a
    // file there without touching the folder of the built program.
    fs::copy_file(TWINSCOPE_CLI_PATH, bin + "/twinscope-cli");
    const std::string copy = bin + "/twinscope-cli";
    auto run = [&](const std::vector<std::string>& args, const std::string& program) {
        return RunCli(args, dir.Path(), {}, program);
    };

    // Nothing anywhere: threshold 5.
    EXPECT_EQ(run({"--format", "matches", "-q", "a.c"}, copy).out, "");
    // Beside the program, under the window program's name.
    dir.Write("bin/twinscope.ini", "[CONFIG]\nMINLINES=4\n");
    EXPECT_EQ(run({"--format", "matches", "-q", "a.c"}, copy).out, kDup4Match);
    EXPECT_EQ(run({"--format", "matches", "-q", "--no-settings", "a.c"}, copy).out, "");
    EXPECT_EQ(run({"--format", "matches", "-q", "-t", "5", "a.c"}, copy).out, "");  // -t wins
    // Without this the next match could still come from the file beside the program, and the
    // user's config folder would go untested.
    fs::remove(bin + "/twinscope.ini");
    // The user's config folder.
    dir.Write("xdg/twinscope/twinscope.ini", "[config]\nminlines=4\n");
    // The section and key are in small letters here and in capitals above, so this also shows that
    // their case does not matter.
    EXPECT_EQ(run({"--format", "matches", "-q", "a.c"}, copy).out, kDup4Match);
    EXPECT_EQ(run({"--format", "matches", "-q", "--no-settings", "a.c"}, copy).out, "");
    // A named file replaces both; MINLINES below 2 means 5.
    dir.Write("one.ini", "[CONFIG]\nMINLINES=1\n");
    // The config folder's file with MINLINES=4 is still in place, so an empty output also shows
    // that it was not used.
    EXPECT_EQ(run({"--format", "matches", "-q", "--settings", "one.ini", "a.c"}, copy).out, "");

    // The rule lists reach the detector: the copies differ only in comments.
    dir.Write("c.c",
              "int a; /* one */\nint b;\nint c;\nint d;\nx();\nint a;\nint b; // two\nint c;\n"
              "int d;\n");
    dir.Write("rules.ini",
              "[CONFIG]\nMINLINES=4\n[BlockComment]\nC=/* */\n[AppendedComment]\nCPP=//\n");
    EXPECT_EQ(run({"--format", "matches", "-q", "--settings", "rules.ini", "c.c"}, copy).out,
              kDup4Match);
    EXPECT_EQ(run({"--format", "matches", "-q", "--lang", "none", "-t", "4", "c.c"}, copy).out, "");

    // A settings file named by the user must exist, unlike the default places, which were passed
    // over silently when empty in the first run.
    const CliResult missing = run({"--settings", "nope.ini", "a.c"}, copy);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "twinscope-cli: cannot read settings file 'nope.ini': No such file or directory\n");
}

// Files whose lines begin with numbers are read as listings that are already numbered, which is
// how big.c, step.c and zero.c reach the checks on line numbers. 12345678901 exceeds 4294967295,
// the largest 32-bit value, and 20 followed by 40 gives a step of 20.
TEST_F(Cli, FailuresGiveOneLineAndStatusTwo) {
    dir.Write("a.c", kDup4);
    dir.Write("one.c", "\n  only line\n\n");
    dir.Write("big.c", "12345678901 a\n2 b\n");
    dir.Write("later.c", "1 a\nb\n12345678901 c\n");  // never read: no error
    dir.Write("step.c", "20 a\n40 b\n");
    dir.Write("zero.c", "0 a\n1 b\n");
    dir.Write("empty/readme", "x\n");
    dir.Write("blank.c", "\n\n");
    dir.Write("blank2.c", "\n");
    dir.Write("indented.c", "    x = 1;\ny = 2;\n");
    // The length is passed because the text holds zero bytes, at which a plain C string would end.
    // The literal is split after \x7f since the E of ELF would otherwise be read as another hex
    // digit.
    dir.Write("prog.c", std::string("\x7f"
                                    "ELF\x02\x01\x01\0\0\0int a;\nint b;\n",
                                    23));
    // Some cases also fix the order of the checks: the clash of --settings and --no-settings is
    // reported although x.ini does not exist, and 00000000002 passes as a threshold of 2, so the
    // error is about the missing file.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--frob", "a.c"}, "unknown option '--frob' (see --help)"},
        {{"-x", "a.c"}, "unknown option '-x' (see --help)"},
        {{"-t", "1", "a.c"}, "bad threshold '1': expected a whole number of 2 or more"},
        {{"-t", "3x", "a.c"}, "bad threshold '3x': expected a whole number of 2 or more"},
        {{"-t", "99999999999", "a.c"},
         "bad threshold '99999999999': expected a whole number of 2 or more"},
        {{"-t", "00000000002", "missing.c"}, "cannot open 'missing.c': No such file or directory"},
        {{"a.c", "--threshold"}, "option '--threshold' needs a value"},
        {{"--format", "yaml", "a.c"},
         "bad value 'yaml' for --format: expected text, matches, json, sarif, github, "
         "codeclimate, xml, markdown, csv or html"},
        {{"-o", "sarif", "a.c"},
         "bad value 'sarif' for -o: expected FORMAT=FILE (sarif=dups.sarif)"},
        {{"-o", "yaml=x", "a.c"},
         "bad value 'yaml' for -o: expected text, matches, json, sarif, github, codeclimate, "
         "xml, markdown, csv or html"},
        {{"--output=csv=", "a.c"}, "option '--output' needs a file name"},
        {{"-o", "csv=-", "-o", "xml=-", "a.c"},
         "cannot write two reports to standard output (-o csv=- and -o xml=-)"},
        {{"--format", "json", "-o", "xml=-", "a.c"},
         "cannot write two reports to standard output (--format json and -o xml=-)"},
        {{"--quiet=yes", "a.c"}, "option '--quiet' takes no value"},
        {{"--settings", "x.ini", "--no-settings", "a.c"},
         "options '--settings' and '--no-settings' exclude each other"},
        {{}, "no input files (see --help)"},
        {{"missing.c"}, "cannot open 'missing.c': No such file or directory"},
        {{"a.c", "missing.c"}, "cannot open 'missing.c': No such file or directory"},
        {{"one.c"}, "'one.c': fewer than two non-blank lines, nothing to compare"},
        {{"prog.c"},
         "Cannot analyse prog.c: the file looks binary (a zero byte among its first 8192 bytes)"},
        {{"blank.c", "blank2.c"},
         "the 2 files: fewer than two non-blank lines, nothing to compare"},
        {{"big.c"}, "'big.c' line 1: the line number 12345678901 does not fit in 32 bits"},
        {{"step.c"}, "'step.c': the line numbers step by 20; only steps of 1 to 10 are analysed"},
        {{"indented.c"},
         "'indented.c': cannot read the line numbers of the first two lines ('1' and '2 y ='); "
         "only listings whose line numbers step by 1 to 10 are analysed"},
        {{"zero.c"},
         "'zero.c': the first line is numbered 0; only listings numbered from 1 up "
         "are analysed"},
        {{"empty"}, "no matching files in directory 'empty'"},
    };
    // An earlier report is put in place and named by each run, so that a run that opened its
    // report before finding the error would be caught by the comparison after the loop.
    dir.Write("r.txt", "old report\r\n");
    for (const auto& c : cases) {
        std::vector<std::string> args{"--report", "r.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        // The whole of stderr is compared, so a failed run may print neither a summary nor a usage
        // text besides its one line.
        EXPECT_EQ(r.err, "twinscope-cli: " + c.err + "\n");
    }
    EXPECT_EQ(dir.Read("r.txt"), "old report\r\n");  // no failed run touched it
    EXPECT_EQ(Run({"-q", "later.c"}).status, 0);
}

// An unescaped line end would split the message, and an escape sequence such as ESC [2J would act
// on the terminal that shows it.
TEST_F(Cli, ControlBytesInNamesAndFieldsKeepAnErrorOnOneLine) {
    // Line ends, TABs and escape bytes in a file name or in the text of a
    // listing are shown escaped; other bytes (here a non-UTF-8 one) as they are.
    dir.Write("odd\x1b[2Jname\xff.c", "    x = 1;\ny\x1b\v= 2;\n");
    dir.Write("tab\tdir/readme", "x\n");
    // The file a.c is not created in this test, so the bad threshold must be reported before any
    // input is opened, and likewise the bad format before the lack of inputs.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"no\nsuch\r.c"}, "cannot open 'no\\nsuch\\r.c': No such file or directory"},
        {{"-t", "3\n4", "a.c"}, "bad threshold '3\\n4': expected a whole number of 2 or more"},
        {{"--format", "\x7f"},
         "bad value '\\x7f' for --format: expected text, matches, json, sarif, github, "
         "codeclimate, xml, markdown, csv or html"},
        {{"tab\tdir"}, "no matching files in directory 'tab\\tdir'"},
        {{"odd\x1b[2Jname\xff.c"},
         "'odd\\x1b[2Jname\xff.c': cannot read the line numbers of the first two lines ('1' and "
         "'2 y\\x1b\\v='); only listings whose line numbers step by 1 to 10 are analysed"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, "twinscope-cli: " + c.err + "\n");
    }
}

TEST_F(Cli, AnEmptyTranslatedListIsNotAnError) {
    dir.Write("c.c", "/* all\n   comment */\n");
    dir.Write("rules.ini", "[BlockComment]\nC=/* */\n");
    // The output format must not change the outcome, so both runs expect the same status, stderr
    // and report. Only the matches form has to leave stdout empty.
    for (const char* format : {"matches", "json"}) {
        const CliResult r = Run({"--settings", "rules.ini", "--format", format, "--report", "r.txt",
                                 "--fail-on-duplicates", "c.c"});
        // Nothing can be a duplicate when no lines remain, so --fail-on-duplicates does not raise
        // the status.
        EXPECT_EQ(r.status, 0);
        // stderr holds the notice and then the summary. The first line is cut off with its line
        // end, and the rest goes to ExpectSummary, which accepts nothing but the summary; the 2
        // there are the lines before comment removal.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
                  "twinscope-cli: no executable lines remain in 'c.c' after comment removal; no "
                  "duplicates listed\n");
        ExpectSummary(r.err.substr(r.err.find('\n') + 1), 2);
        EXPECT_EQ(dir.Read("r.txt"), "");
        if (std::string(format) == "matches") {
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(Cli, AFailedWriteToStdoutIsAnError) {
    dir.Write("a.c", kDup4);
    RunSetup setup;
    // Every write to this Linux device fails with "no space left", which gives a full disk on
    // demand. stdout is not captured in this run, so only the status and stderr can be checked.
    setup.stdoutPath = "/dev/full";
    const CliResult r = RunCli({"-q", "--min-tokens", "0", "-t", "4", "a.c"}, dir.Path(), setup);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "twinscope-cli: cannot write to standard output: No space left on device\n");
}

// Progress needs both a terminal on stderr and more than one file, and -q turns it off. Each
// condition is tried in its own run.
TEST_F(Cli, AProgressLineOnATerminalWhileManyFilesAreRead) {
    dir.Write("a.c", kThreeLines);
    dir.Write("b.c", kThreeLines);
    RunSetup setup;
    setup.stderrIsTerminal = true;
    CliResult r = RunCli({"a.c", "b.c"}, dir.Path(), setup);
    EXPECT_EQ(r.status, 0);
    // Shown in place and wiped before the summary.
    EXPECT_EQ(r.err.rfind("\r\033[KReading 1/2 a.c", 0), 0u) << r.err;
    const auto summary = r.err.find("Processed 8 lines in ");
    // This has to stop the test on failure, since the position is used in the arithmetic below.
    // ExpectSummary would not do here because the progress text comes before the summary.
    ASSERT_NE(summary, std::string::npos) << r.err;
    // The wiping sequence is four characters long (CR, ESC, [ and K) and must stand directly
    // before the summary, or remains of a file name would be left beside it.
    EXPECT_EQ(r.err.substr(summary - 4, 4), "\r\033[K");

    r = RunCli({"-q", "a.c", "b.c"}, dir.Path(), setup);
    EXPECT_EQ(r.err, "");
    r = RunCli({"a.c"}, dir.Path(), setup);  // one file: no progress
    EXPECT_EQ(r.err.find("Reading"), std::string::npos) << r.err;
}

// Both options work without any input file and write to stdout with status 0, where a plain run
// without inputs is an error.
TEST_F(Cli, HelpAndVersion) {
    CliResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: twinscope-cli [options] PATH...\n", 0), 0u);
    EXPECT_NE(r.out.find("*.cpp"), std::string::npos);
    EXPECT_EQ(r.err, "");
    r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    // The pattern fixes the form of three numbers with dots but not their values, so a new version
    // number does not break the test.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("twinscope-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << r.out;
}

}  // namespace
}  // namespace twinscope::clitest
