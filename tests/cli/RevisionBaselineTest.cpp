// --baseline-ref without --baseline: the tree as a git revision holds it is
// the baseline; a scratch repository of two commits, and a $TMPDIR of its
// own that must be empty after every run, however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/ChildProcess.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/GitScratch.h"

namespace twinscope::clitest {
namespace {

namespace fs = std::filesystem;

bool IsEmptyFolder(const fs::path& path) {
    return fs::is_directory(path) && fs::is_empty(path);
}

class RevisionBaseline : public GitScratch {
protected:
    void SetUp() override {
        GitScratch::SetUp();
        if (IsSkipped())
            return;
        // "old" in a.c and b.c since the first commit; the second moves it
        // down in b.c and copies "fresh" into a.c and lib/c.c, a new folder.
        dir.Write("src/a.c", Function("old"));
        dir.Write("src/b.c", Function("old"));
        Commit("first");
        dir.Write("src/a.c", Function("old") + "\n" + Function("fresh"));
        dir.Write("src/b.c", "// moved down\n\n" + Function("old"));
        dir.Write("lib/c.c", Function("fresh"));
        Commit("second");
        fs::create_directory(tmp);
    }
    std::map<std::string, std::string> Env() const { return {{"TMPDIR", tmp.string()}}; }
    CliResult Run(std::vector<std::string> args, const std::string& cwd = "") {
        args.insert(args.begin(), {"-q", "--no-settings", "--fail-on-duplicates"});
        const CliResult r = RunCli(args, dir.Path() / cwd, Env());
        EXPECT_TRUE(IsEmptyFolder(tmp)) << "left in $TMPDIR after " << args.back();
        return r;
    }
    ScratchDir tmpParent;
    fs::path tmp = tmpParent.Path() / "tmp";
};

TEST_F(RevisionBaseline, OnlyWhatTheChangeAddsIsNew) {
    // Against the first commit: "old" is known in both files although it
    // moved in b.c; "fresh" is new, also in the folder the commit added.
    CliResult r = Run({"--baseline-ref", "HEAD~1", "src", "lib"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("]  known\n  src/a.c:1-7\n  src/b.c:3-9\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("]  new\n  src/a.c:9-15\n  lib/c.c:1-7\n"), std::string::npos) << r.out;

    // Against the second commit everything is known: the gate passes.
    r = Run({"--baseline-ref", "HEAD", "src", "lib"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("new"), std::string::npos) << r.out;

    // A copy not committed yet is a new copy of a known class; from a
    // subfolder the names are those of the working directory there.
    dir.Write("src/d.c", Function("old"));
    r = Run({"--baseline-ref", "HEAD", "."}, "src");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("]  known, 1 new copy\n  ./a.c:1-7\n  ./b.c:3-9\n  ./d.c:1-7  new\n"),
              std::string::npos)
        << r.out;
}

TEST_F(RevisionBaseline, TheRunsOptionsShapeBothTrees) {
    // The token floor of the run holds for the revision's tree too: with a
    // floor above the blocks nothing is found on either side.
    CliResult r = Run({"--min-tokens", "500", "--baseline-ref", "HEAD~1", "src"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Excluded from both trees, b.c holds the only other copy of "old" in
    // the first commit: there "old" is no class, so here it is a new one.
    dir.Write("src/d.c", Function("old"));
    r = Run({"--exclude", "b.c", "--baseline-ref", "HEAD~1", "src"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("]  new\n  src/a.c:1-7\n  src/d.c:1-7\n"), std::string::npos) << r.out;
}

TEST_F(RevisionBaseline, ErrorsNameTheRevisionAndLeaveNothingBehind) {
    ScratchDir outside;
    ScratchDir noGit;
    const struct {
        std::vector<std::string> args;
        fs::path cwd;
        std::string path;  // PATH of the run; empty: the usual one
        std::string err;
    } cases[] = {
        {{"--baseline-ref", "nosuch", "src"},
         dir.Path(),
         "",
         "twinscope-cli: cannot analyse the tree at 'nosuch': unknown revision\n"},
        {{"--baseline-ref", "--output=x", "src"},
         dir.Path(),
         "",
         "twinscope-cli: bad revision '--output=x' for --baseline-ref\n"},
        {{"--baseline-ref", "HEAD", "."},
         outside.Path(),
         "",
         "twinscope-cli: cannot analyse the tree at 'HEAD': not in a git work tree\n"},
        {{"--no-git", "--baseline-ref", "HEAD", "src"},
         dir.Path(),
         noGit.Path().string(),
         "twinscope-cli: cannot analyse the tree at 'HEAD': git not found\n"},
    };
    outside.Write("a.c", Function("old") + Function("old"));
    for (const auto& c : cases) {
        auto env = Env();
        if (!c.path.empty())
            env["PATH"] = c.path;
        std::vector<std::string> args{"-q", "--no-settings"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args, c.cwd, env);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(IsEmptyFolder(tmp)) << c.err;
    }
}

// A signal while the revision's tree is being unpacked: git stands in for a
// slow one whose archive never comes, and the folder it was to fill must
// still be removed, the process ending by the signal.
TEST_F(RevisionBaseline, ASignalMidRunRemovesTheFolder) {
    ScratchDir standIn;
    const fs::path marker = standIn.Path() / "archive-started";
    const std::string script = standIn.Write("bin/git",
                                             "#!/bin/sh\n"
                                             "case \" $* \" in *\" archive \"*) : > '" +
                                                 marker.string() +
                                                 "'; exec sleep 20;; esac\n"
                                                 "exec /usr/bin/git \"$@\"\n");
    ::chmod(script.c_str(), 0755);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        fs::remove(marker);
        std::vector<std::string> env{
            "PATH=" + (standIn.Path() / "bin").string() + ":/usr/bin:/bin",
            "TMPDIR=" + tmp.string(), "HOME=" + (dir.Path() / "home").string(),
            "XDG_CONFIG_HOME=" + (dir.Path() / "xdg").string(), "LC_ALL=C"};
        std::vector<std::string> args{TWINSCOPE_CLI_PATH, "-q",   "--no-settings",
                                      "--baseline-ref",   "HEAD", "src"};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
        // The signals at their defaults and unblocked, whatever this test
        // inherited: a shell starts background jobs with SIGINT ignored, and
        // the program rightly leaves an ignored signal ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(fs::exists(marker)) << "git archive was never run";
        EXPECT_FALSE(fs::is_empty(tmp)) << "no folder to remove";
        ::kill(pid, signal);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline + 10s)
            std::this_thread::sleep_for(5ms);
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after signal " << signal;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(IsEmptyFolder(tmp)) << "left behind after signal " << signal;
        // A failure above must not carry over to the next signal.
        for (const auto& entry : fs::directory_iterator(tmp))
            fs::remove_all(entry.path());
    }
}

}  // namespace
}  // namespace twinscope::clitest
