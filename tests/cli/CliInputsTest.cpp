// twinscope-cli run as a program: which files it reads (git, --no-git,
// --files-from) and the language options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/ChildProcess.h"
#include "core/Languages.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/ProcessEnd.h"

extern char** environ;

namespace twinscope::clitest {
namespace {

const char* const kFourLines = "int a;\nint b;\nint c;\nint d;\n";

class CliInputs : public ::testing::Test {
protected:
    CliResult Run(const std::vector<std::string>& args, const RunSetup& setup = {}) {
        return RunCli(args, dir.Path(), setup);
    }
    // The test framework builds a new fixture for each test, so no files carry over from one to
    // the next.
    ScratchDir dir;
};

// An ignored copy of a file makes the only duplicate: reading it or not shows
// in the match lines.
TEST_F(CliInputs, AWorkTreeIsReadThroughGitUnlessGitIsOffOrMissing) {
    if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
        GTEST_SKIP() << "git is not installed";
    dir.Write("tree/.gitignore", "build/\n");
    dir.Write("tree/a.c", kFourLines);
    // Shares no line with the other files, so the copy under build/ stays the only possible
    // duplicate.
    dir.Write("tree/b.c", "x();\ny();\nz();\n");
    dir.Write("tree/build/copy.c", kFourLines);
    ASSERT_EQ(
        RunChild({"git", "-C", (dir.Path() / "tree").string(), "init", "-q"}, 4096).exitStatus, 0);
    const std::vector<std::string> args{"-q", "-t", "3", "--format", "matches", "tree"};

    const CliResult git = Run(args);
    EXPECT_EQ(git.status, 0) << git.err;
    EXPECT_EQ(git.out, "");
    EXPECT_EQ(git.err, "");

    // The option goes in front of the same arguments, so the two runs differ in nothing else.
    std::vector<std::string> noGitArgs = args;
    noGitArgs.insert(noGitArgs.begin(), "--no-git");
    const CliResult onDisk = Run(noGitArgs);
    EXPECT_EQ(onDisk.status, 0) << onDisk.err;
    EXPECT_NE(onDisk.out, "");
    EXPECT_EQ(onDisk.err, "");

    // As from a git hook: at the top of the work tree with GIT_DIR=.git.
    RunSetup hook;
    // Git takes a relative GIT_DIR from the folder it runs in: the value is right at the top of
    // the tree, but would point to a missing sub/.git if git ran in 'sub' with it.
    hook.env = {{"GIT_DIR", ".git"}};
    dir.Write("tree/sub/copy.c", kFourLines);
    // The pattern "build/" has no slash in front or in the middle, so it matches at any depth and
    // this copy is ignored as well. That leaves sub/copy.c without a partner.
    dir.Write("tree/sub/build/copy.c", kFourLines);
    const CliResult fromHook =
        RunCli({"-q", "-t", "3", "--format", "matches", "sub"}, dir.Path() / "tree", hook);
    EXPECT_EQ(fromHook.status, 0) << fromHook.err;
    EXPECT_EQ(fromHook.out, "");
    EXPECT_EQ(fromHook.err, "");
    // The next run is compared with onDisk.out, which was taken before 'sub' existed; its copies
    // would add matches.
    std::filesystem::remove_all(dir.Path() / "tree" / "sub");

    RunSetup withoutGit;
    // The search path names a folder that does not exist, so no git can be found even where one is
    // installed.
    withoutGit.env = {{"PATH", (dir.Path() / "no-bin").string()}};
    const CliResult missing = Run(args, withoutGit);
    EXPECT_EQ(missing.status, 0) << missing.err;
    // Without git the run must find just what --no-git finds; the note on standard error is the
    // only difference.
    EXPECT_EQ(missing.out, onDisk.out);
    EXPECT_EQ(missing.err,
              "twinscope-cli: note: cannot list the files of 'tree' through git (git not found); "
              "reading every file in it, ignored ones too\n");

    // A note met before the walk stops still comes first.
    const CliResult stopped = Run({"-q", "tree/build", "missing.c"});
    EXPECT_EQ(stopped.status, 2);
    // Notes come out in spite of -q, and the order of the two lines is part of the check.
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
    // An input left out and an empty one are different things here, hence the optional. The base
    // options go in front, so each case holds only what names the files.
    auto run = [&](std::vector<std::string> args, std::optional<std::string> input = {}) {
        args.insert(args.begin(), base.begin(), base.end());
        RunSetup setup;
        setup.stdinBytes = std::move(input);
        return Run(args, setup);
    };
    // The files named on the command line set the standard: each list below must give the same
    // bytes, order of the matches included.
    const CliResult reference = run({"a.c", "b.c", "d", "notes.txt"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out, "");

    // The blank line must be passed over and not be taken as an empty name.
    dir.Write("lines.txt", "a.c\nb.c\n\nd\nnotes.txt\n");
    // The s suffix makes a std::string that keeps the NULs; as a plain literal the text would end
    // after the first name. A name starting with an octal digit must not follow \0 directly, as
    // the digit would become part of the escape.
    dir.Write("nul.txt", "a.c\0b.c\0d\0notes.txt\0"s);
    // The CR must not become part of a name, and the last name counts though no line end follows
    // it.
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
        // Every case gets an empty standard input, so "--files-from -" meets its end at once and
        // finds no names.
        setup.stdinBytes = "";
        const CliResult r = Run(args, setup);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        // The whole of standard error is compared, so a second line or a usage text would fail the
        // case.
        EXPECT_EQ(r.err, "twinscope-cli: " + message + "\n");
    }
}

// Files of endings and names that --list-langs lists, which the default walk
// once passed over (a tree of .tsx files had "no matching files").
TEST_F(CliInputs, TheDefaultWalkTakesEveryListedEndingAndName) {
    // There are 14 names, and the "14 copies" below must change along with this list.
    const char* const files[] = {"web/App.tsx", "web/Old.jsx", "lib/m.mjs",    "lib/c.cjs",
                                 "build.kts",   "stubs/x.pyi", "etc/rc.zsh",   "Gemfile",
                                 "GNUmakefile", "ci.yaml",     "src/impl.inl", "OLD.C",
                                 "PAYROLL.CBL", "makefile"};
    // Words alone: a lexed file's tokens and an unlexed file's text agree.
    const std::string block = "call one two\ncall three four\ncall five six\n";
    for (const char* file : files)
        dir.Write(std::string("tree/") + file, block);
    // Holds the same text under an ending the walk does not take; if it were read, the class would
    // have 15 copies.
    dir.Write("tree/notes.txt", block);
    const CliResult r = Run({"-q", "--no-git", "-t", "3", "--min-tokens", "0", "tree"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header is cut before the fingerprint, so the test does not depend on its value.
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
    // The option must print what the library function returns. The search for one known entry at a
    // line start guards against both being empty.
    EXPECT_EQ(list.out, LanguageListText());
    EXPECT_EQ(list.err, "");
    EXPECT_NE(list.out.find("\nfortran-free  "), std::string::npos) << list.out;

    dir.Write("a.c", kFourLines);
    for (const char* name : {"c-like", "COBOL", "none"}) {
        const CliResult r = Run({"-q", "--lang", name, "a.c"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
}

// Links out of a walked folder and files that are no plain files are left
// out and counted in the summary, -v names them, --follow-links takes the
// links but never a file of /proc.
TEST_F(CliInputs, LinksOutOfTheTreeAndSpecialFilesAreCountedInTheSummary) {
    dir.Write("tree/a.c", kFourLines);
    dir.Write("outside.c", kFourLines);
    // A link target is taken from the folder of the link, so this one leads to outside.c next to
    // 'tree' and leaves the walked folder.
    std::filesystem::create_symlink("../outside.c", dir.Path() / "tree" / "out.c");
    std::filesystem::create_symlink("/proc/self/mem", dir.Path() / "tree" / "mem.c");
    // There is no -q here, because the summary on standard error is what the test reads.
    const std::vector<std::string> args{"--no-git", "-t", "3", "--min-tokens", "0", "tree"};
    const CliResult plain = Run(args);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    // The space in front of the 0 keeps a count such as 10 from matching. The two links are
    // counted apart: out.c as a link out of the tree, mem.c as a special file.
    EXPECT_NE(plain.err.find(" 0 clone classes, 1 link out of the tree skipped, 1 special file "
                             "skipped\n"),
              std::string::npos)
        << plain.err;

    std::vector<std::string> verbose = args;
    verbose.insert(verbose.begin(), "-v");
    const CliResult named = Run(verbose);
    EXPECT_NE(named.err.find("tree/out.c: skipped, a link to a file outside the tree "
                             "(--follow-links reads it)\n"),
              std::string::npos)
        << named.err;
    EXPECT_NE(named.err.find("tree/mem.c: skipped, a device, FIFO, socket or file of /proc or "
                             "/sys\n"),
              std::string::npos)
        << named.err;

    std::vector<std::string> follow = args;
    follow.insert(follow.begin(), "--follow-links");
    const CliResult followed = Run(follow);
    EXPECT_EQ(followed.status, 0) << followed.err;
    // The file is listed under the path of the link, not of its target, and pairs with a.c to make
    // the one class. mem.c stays in the count of special files.
    EXPECT_NE(followed.out.find("tree/out.c:1-4"), std::string::npos) << followed.out;
    EXPECT_NE(followed.err.find(" 1 clone class, 1 special file skipped\n"), std::string::npos)
        << followed.err;
}

// A FIFO that git opens as an ignore file blocks it: once silent for
// TWINSCOPE_GIT_TIMEOUT seconds it is ended and the disk is walked.
TEST_F(CliInputs, AGitBlockedOnAFifoEndsInANoteAndTheWalkOnDisk) {
    if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
        GTEST_SKIP() << "git is not installed";
    dir.Write("t/a.c", kFourLines);
    dir.Write("t/b.c", kFourLines);
    ASSERT_EQ(RunChild({"git", "-C", (dir.Path() / "t").string(), "init", "-q"}, 4096).exitStatus,
              0);
    std::filesystem::create_directories(dir.Path() / "t" / "sub");
    // Opening a FIFO to read waits until someone opens it to write, which nobody does here, so git
    // hangs at this ignore file.
    ASSERT_EQ(::mkfifo((dir.Path() / "t" / "sub" / ".gitignore").c_str(), 0600), 0);
    RunSetup setup;
    // A short limit keeps the test quick; 0.2 seconds comes back as "200 ms" in the note.
    setup.env = {{"TWINSCOPE_GIT_TIMEOUT", "0.2"}};
    const CliResult r = Run({"-q", "-t", "3", "--min-tokens", "0", "t"}, setup);
    EXPECT_EQ(r.status, 0) << r.err;
    // Both files are found by the walk on disk after git was ended, so the run still succeeds with
    // status 0.
    EXPECT_NE(r.out.find("  t/a.c:1-4\n  t/b.c:1-4\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "twinscope-cli: note: cannot list the files of 't' through git (git wrote nothing "
              "for 200 ms and was ended: a FIFO among its ignore files, say, blocks it); reading "
              "every file in it, ignored ones too\n");
}

// GIT_DIR set, as in a hook of repository A: a folder of repository B is
// listed by B, whose files all count.
TEST_F(CliInputs, AnotherRepositorysFolderIsListedByItsOwnGit) {
    if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
        GTEST_SKIP() << "git is not installed";
    dir.Write("A/a.c", kFourLines);
    // With its different text this file is no copy of anything. If the folder B were matched
    // against the names A holds, z.c would be missing and no class would be found.
    dir.Write("A/y.c", "x();\ny();\nz();\n");  // a name B holds too
    dir.Write("B/y.c", kFourLines);
    dir.Write("B/z.c", kFourLines);
    for (const char* repo : {"A", "B"}) {
        // Nothing is added or committed, so the copies expected below are untracked files that the
        // listing must include.
        ASSERT_EQ(
            RunChild({"git", "-C", (dir.Path() / repo).string(), "init", "-q"}, 4096).exitStatus,
            0);
    }
    RunSetup hook;
    hook.env = {{"GIT_DIR", ".git"}};
    const CliResult r =
        RunCli({"-q", "-t", "3", "--min-tokens", "0", "../B"}, dir.Path() / "A", hook);
    EXPECT_EQ(r.status, 0) << r.err;
    // The paths keep the "../B" form in which the folder was given.
    EXPECT_NE(r.out.find("  ../B/y.c:1-4\n  ../B/z.c:1-4\n"), std::string::npos) << r.out;
}

// SIGTERM or SIGINT while git runs ends the program and every process of
// git's: none stays behind blocked. A stay shows as the test's timeout.
TEST_F(CliInputs, AnEndingSignalLeavesNoGitBehind) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Each signal has a folder of its own, so the pids file of the first round cannot be taken
        // for that of the second.
        const std::filesystem::path root = dir.Path() / std::to_string(signal);
        dir.Write(std::to_string(signal) + "/t/a.c", kFourLines);
        std::filesystem::create_directories(root / "t" / ".git");
        // A git that starts a process of its own and waits for it.
        const std::filesystem::path pids = root / "pids";
        // $$ is the shell that plays git and $! the sleep it started. The two pids are written to
        // another name and then moved into place, so the loop that waits for the file never sees
        // it half written. The final wait keeps the script running until it is ended from outside.
        dir.Write(std::to_string(signal) + "/bin/git",
                  "#!/bin/sh\nsleep 600 &\necho \"$$ $!\" > '" + pids.string() + ".tmp'\nmv '" +
                      pids.string() + ".tmp' '" + pids.string() + "'\nwait\n");
        // The script can be started as a program only with the execute bit set.
        std::filesystem::permissions(root / "bin" / "git", std::filesystem::perms::owner_all);

        // This is the whole environment of the child. The folder with the scripted git comes first
        // in PATH, the system folders follow for sleep and mv, and the home folders point into the
        // scratch folder to keep the user's git settings out.
        std::vector<std::string> env{"PATH=" + (root / "bin").string() + ":/usr/bin:/bin",
                                     "HOME=" + root.string(), "XDG_CONFIG_HOME=" + root.string()};
        std::vector<std::string> args{TWINSCOPE_CLI_PATH, "-q", (root / "t").string()};
        // These arrays hold pointers into the strings of args and env, so neither vector may
        // change before the spawn. Both arrays must end in a null pointer.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Signal masks and ignored signals pass on to a started program. The child therefore gets
        // an empty mask and the default action for both signals, or a test run started with SIGINT
        // ignored could hand that on. The set can be used twice because each call copies it.
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attributes, &set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &set);
        // Without these flags the mask and the default set stored above would have no effect.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t cli = 0;
        // Spawned directly because the test needs the pid of the program while it is still
        // running.
        ASSERT_EQ(::posix_spawn(&cli, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        // The file appears once the scripted git and its sleep are both running, so the signal is
        // sent in the middle of git's work.
        while (!std::filesystem::exists(pids))
            ::usleep(10'000);
        pid_t git = 0, started = 0;
        std::ifstream(pids) >> git >> started;
        // A failed read would leave 0, which is not the pid of one process.
        ASSERT_GT(git, 0);
        ASSERT_GT(started, 0);
        // The signal goes to the program alone and not to a process group, so the git processes
        // end only if the program sees to it.
        ASSERT_EQ(::kill(cli, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(cli, &status, 0), cli);
        // The program has to die of the signal itself; an ordinary exit with an error status would
        // not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // The two are not children of the test, so waitpid cannot wait for them and they are
        // polled. They may end a little after the program does.
        while (!Ended(git) || !Ended(started))
            ::usleep(10'000);
    }
}

}  // namespace
}  // namespace twinscope::clitest
