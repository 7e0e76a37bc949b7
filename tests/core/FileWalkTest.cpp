// Which files a run reads: directories walked through git or on disk.
#include "core/FileWalk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "core/GitFiles.h"
#include "tests/support/GitFixture.h"
#include "tests/support/ProcessEnd.h"
#include "tests/support/ScratchFolderTest.h"

namespace twinscope {
namespace {

namespace fs = std::filesystem;

bool Git(const fs::path& dir, const std::vector<std::string>& args) {
    return RunGit(dir, args).exitStatus == 0;
}

// A work tree with each kind of file git treats its own way, beside a plain
// folder and a repository whose index is damaged:
//   tree/a.c, tree/sub/b.c  tracked
//   tree/gone.c             tracked, deleted from disk but not from the index
//   tree/new.c              new, not yet added
//   tree/build/gen.c        ignored by .gitignore
class InputsFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The walk's git reads nothing of the machine's configuration either.
        isolated.emplace(IsolatedGitEnvironment(dir_));
        if (!GitInstalled())
            GTEST_SKIP() << "git is not installed";
        tree = dir_ / "tree";
        for (const char* name : {"a.c", "sub/b.c", "gone.c", "build/gen.c", "notes.txt"})
            Write("tree/" + std::string(name), "int x;\n");
        Write("tree/.gitignore", "build/\n");
        ASSERT_TRUE(Git(tree, {"init", "-q"}));
        ASSERT_TRUE(Git(tree, {"add", ".gitignore", "a.c", "sub/b.c", "gone.c", "notes.txt"}));
        fs::remove(tree / "gone.c");
        Write("tree/new.c", "int y;\n");

        Write("plain/a.c", "int x;\n");
        Write("broken/a.c", "int x;\n");
        ASSERT_TRUE(Git(dir_ / "broken", {"init", "-q"}));
        Write("broken/.git/index", "not an index");
    }

    // Writes bytes to a file below the scratch folder, making folders on the way.
    void Write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    struct Outcome {
        std::vector<std::string> files;
        std::vector<std::string> notes;
    };
    Outcome Expand(WalkRequest request) {
        Outcome outcome;
        if (request.includes.empty())
            request.includes = {"*.c"};
        for (auto& path : request.paths)
            path = (dir_ / path).string();
        const WalkResult result = WalkFiles(request);
        EXPECT_FALSE(result.error) << result.error->message;
        for (const WalkIssue& note : result.notes)
            outcome.notes.push_back(note.message);
        for (auto& file : result.files)
            outcome.files.push_back(fs::path(file).lexically_relative(dir_).string());
        return outcome;
    }

    fs::path tree;
    std::optional<ScopedEnvironment> isolated;
};

TEST_F(InputsFixture, DirectoriesInAWorkTreeAreListedByGit) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool useGit;
        std::vector<std::string> excludes;
        std::vector<std::string> files;
        bool note;
    };
    const Case cases[] = {
        {"git: tracked and new files, no ignored or deleted ones",
         {"tree"},
         true,
         {},
         {"tree/a.c", "tree/new.c", "tree/sub/b.c"},
         false},
        {"--no-git: everything on disk",
         {"tree"},
         false,
         {},
         {"tree/a.c", "tree/build/gen.c", "tree/new.c", "tree/sub/b.c"},
         false},
        {"exclude patterns still apply, to folders too",
         {"tree"},
         true,
         {"sub", "new.*"},
         {"tree/a.c"},
         false},
        {"a pattern with a slash matches the path below the folder given",
         {"tree"},
         true,
         {"sub/*.c"},
         {"tree/a.c", "tree/new.c"},
         false},
        {"a folder inside the tree", {"tree/sub"}, true, {}, {"tree/sub/b.c"}, false},
        {"an ignored folder named on purpose is read, with a note",
         {"tree/build"},
         true,
         {},
         {"tree/build/gen.c"},
         true},
        {"outside a work tree: the walk on disk, silently",
         {"plain"},
         true,
         {},
         {"plain/a.c"},
         false},
        {"a broken repository: the walk on disk, with a note",
         {"broken"},
         true,
         {},
         {"broken/a.c"},
         true},
    };
    for (const auto& c : cases) {
        WalkRequest request;
        request.paths = c.paths;
        request.useGit = c.useGit;
        request.excludes = c.excludes;
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files, c.files) << c.name;
        EXPECT_EQ(outcome.notes.size(), c.note ? 1u : 0u) << c.name;
    }
}

TEST_F(InputsFixture, NamesKeepTheFormTheUserGave) {
    WalkRequest request;
    request.paths = {tree.string() + "/", tree.string() + "/sub/../sub"};
    request.includes = {"b.c"};
    const WalkResult inputs = WalkFiles(request);
    EXPECT_EQ(inputs.files, (std::vector<std::string>{tree.string() + "/sub/b.c"}));
    // The second name reaches the same file: left out, in the form given.
    ASSERT_EQ(inputs.repeated.size(), 1u);
    EXPECT_EQ(inputs.repeated[0].name, tree.string() + "/sub/../sub/b.c");
    EXPECT_EQ(inputs.repeated[0].first, tree.string() + "/sub/b.c");
}

TEST_F(InputsFixture, WithoutGitTheWalkIsOnDiskAndOnlyAWorkTreeEarnsANote) {
    for (const char* folder : {"tree", "plain"}) {
        WalkRequest request;
        request.paths = {folder};
        request.gitProgram = (dir_ / "no-such-git").string();
        const Outcome outcome = Expand(request);
        WalkRequest onDisk = request;
        onDisk.useGit = false;
        EXPECT_EQ(outcome.files, Expand(onDisk).files) << folder;
        if (folder == std::string("tree")) {
            ASSERT_EQ(outcome.notes.size(), 1u);
            EXPECT_EQ(outcome.notes[0], "cannot list the files of '" + tree.string() +
                                            "' through git (git not found); reading every file "
                                            "in it, ignored ones too");
        } else {
            EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
        }
    }
}

// What stops the walk comes back as its error, after the notes met on the way.
TEST_F(InputsFixture, AStopIsAnErrorOfTheResultAndKeepsTheNotesBeforeIt) {
    WalkRequest request;
    request.paths = {(tree / "build").string(), (dir_ / "missing.c").string()};
    const WalkResult result = WalkFiles(request);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].kind, WalkIssue::Kind::GitIgnoresAll);
    EXPECT_EQ(result.notes[0].path, request.paths[0]);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, WalkIssue::Kind::Unreadable);
    EXPECT_EQ(result.error->path, request.paths[1]);
    EXPECT_EQ(result.error->message,
              "cannot open '" + request.paths[1] + "': No such file or directory");
}

TEST_F(InputsFixture, AFolderWithNothingToTakeIsAnError) {
    WalkRequest request;
    request.paths = {tree.string()};
    request.includes = {"*.java"};
    const WalkResult result = WalkFiles(request);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, WalkIssue::Kind::NoMatchingFiles);
    EXPECT_EQ(result.error->path, tree.string());
    EXPECT_EQ(result.error->message, "no matching files in directory '" + tree.string() + "'");
}

// A walk given up part way: cancelled and no error, whichever step saw it;
// a hook that never says so changes nothing.
TEST_F(InputsFixture, ACancelledWalkSaysSoWhereverItStops) {
    struct Case {
        const char* name;
        const char* folder;
        bool useGit;
        int asksBeforeCancel;  // -1: never
    };
    const Case cases[] = {
        {"at once", "tree", true, 0},
        {"while git runs", "tree", true, 1},
        {"inside the walk on disk", "tree", false, 3},
        // One ask for the path, four for the entries of plain and the end
        // of them, then the probe of a.c.
        {"among the probes", "plain", true, 5},
        {"never", "tree", true, -1},
    };
    for (const auto& c : cases) {
        WalkRequest request;
        request.paths = {(dir_ / c.folder).string()};
        request.useGit = c.useGit;
        const WalkResult plain = WalkFiles(request);
        ASSERT_FALSE(plain.error) << c.name;
        auto asks = std::make_shared<std::atomic<int>>(0);
        request.cancelled = [asks, c] {
            return c.asksBeforeCancel >= 0 && asks->fetch_add(1) >= c.asksBeforeCancel;
        };
        const WalkResult result = WalkFiles(request);
        EXPECT_FALSE(result.error) << c.name;
        EXPECT_EQ(result.cancelled, c.asksBeforeCancel >= 0) << c.name;
        if (c.asksBeforeCancel < 0)
            EXPECT_EQ(result.files, plain.files) << c.name;
        else
            EXPECT_LT(result.files.size(), plain.files.size()) << c.name;
        EXPECT_GT(asks->load(), c.asksBeforeCancel) << c.name;
    }
}

// A git that never answers is ended once the walk is cancelled.
TEST_F(InputsFixture, CancellingEndsAGitThatHangs) {
    const fs::path git = dir_ / "hanging-git";
    Write("hanging-git", "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(git, fs::perms::owner_all);
    WalkRequest request;
    request.paths = {tree.string()};
    request.gitProgram = git.string();
    std::atomic<int> asks{0};
    request.cancelled = [&asks] { return asks.fetch_add(1) >= 3; };
    const WalkResult result = WalkFiles(request);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.notes.empty());
    EXPECT_TRUE(result.files.empty());
}

// Waits for a process that must end; one that stays makes the test time out.
void AwaitEnd(pid_t pid) {
    while (!Ended(pid))
        ::usleep(10'000);
}

std::vector<std::string> Relative(const std::vector<std::string>& paths, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(fs::path(p).lexically_relative(base).string());
    return out;
}

// git blocks in open() on a FIFO where it reads ignore rules, wherever the
// rules come from: it is ended once silent too long, and the disk is walked.
TEST_F(InputsFixture, AGitBlockedOnAFifoIsEndedAndTheDiskIsWalked) {
    struct Case {
        const char* name;
        const char* fifo;         // below the tree
        const char* configEntry;  // set to the FIFO's path; null: none
    };
    const Case cases[] = {
        {"the .gitignore of a folder", "sub/deeper/.gitignore", nullptr},
        {"the repository's info/exclude", ".git/info/exclude", nullptr},
        {"the file core.excludesFile names", "excludes", "core.excludesFile"},
    };
    for (const auto& c : cases) {
        const fs::path fifo = tree / c.fifo;
        fs::create_directories(fifo.parent_path());
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << c.name;
        if (c.configEntry) {
            ASSERT_TRUE(Git(tree, {"config", c.configEntry, fifo.string()})) << c.name;
        }
        WalkRequest request;
        request.paths = {"tree"};
        request.gitIdleTimeoutMs = 200;
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files, (std::vector<std::string>{"tree/a.c", "tree/build/gen.c",
                                                           "tree/new.c", "tree/sub/b.c"}))
            << c.name;
        ASSERT_EQ(outcome.notes.size(), 1u) << c.name;
        EXPECT_NE(outcome.notes[0].find("(git wrote nothing for 200 ms and was ended"),
                  std::string::npos)
            << outcome.notes[0];
        fs::remove(fifo);
        if (c.configEntry) {
            ASSERT_TRUE(Git(tree, {"config", "--unset", c.configEntry})) << c.name;
        }
    }
}

// Ending a silent git ends what it started too: its whole process group;
// one that closes its pipes and stays is silent as well.
TEST_F(InputsFixture, ASilentGitIsEndedWithWhatItStarted) {
    struct Case {
        const char* name;
        const char* rest;  // the script after it started sleep and noted its number
    };
    const Case cases[] = {
        {"its pipes open", "wait\n"},
        {"its pipes closed", "exec >&- 2>&-\nwait\n"},
    };
    for (const auto& c : cases) {
        const fs::path git = dir_ / "silent-git";
        const fs::path pidFile = dir_ / "started.pid";
        fs::remove(pidFile);
        Write("silent-git", "#!/bin/sh\nsleep 600 >/dev/null 2>&1 &\necho $! > '" +
                                pidFile.string() + "'\n" + c.rest);
        fs::permissions(git, fs::perms::owner_all);
        WalkRequest request;
        request.paths = {"tree"};
        request.gitProgram = git.string();
        request.gitIdleTimeoutMs = 100;
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files.size(), 4u) << c.name;
        ASSERT_EQ(outcome.notes.size(), 1u) << c.name;
        EXPECT_NE(outcome.notes[0].find("git wrote nothing for 100 ms"), std::string::npos)
            << outcome.notes[0];
        pid_t started = 0;
        std::ifstream(pidFile) >> started;
        ASSERT_GT(started, 0) << c.name;
        AwaitEnd(started);
    }
}

// How long git may stay silent grows with its repository's index, to a
// bound; TWINSCOPE_GIT_TIMEOUT replaces it when it reads as seconds.
TEST_F(InputsFixture, GitsSilenceLimitGrowsWithTheIndex) {
    Write("big/a.c", "int x;\n");
    ASSERT_TRUE(Git(dir_ / "big", {"init", "-q"}));
    ASSERT_TRUE(Git(dir_ / "big", {"add", "a.c"}));
    struct Case {
        const char* folder;
        std::uintmax_t indexBytes;  // 0: as git left it
        const char* variable;       // TWINSCOPE_GIT_TIMEOUT; null: unset
        int ms;
    };
    const Case cases[] = {
        {"plain", 0, nullptr, kGitIdleBaseMs},
        {"tree/sub", 0, nullptr, kGitIdleBaseMs},
        {"big", std::uintmax_t{12} << 20, nullptr, 3 * kGitIdleBaseMs},
        {"big", std::uintmax_t{1} << 30, nullptr, kGitIdleMostMs},
        {"big", std::uintmax_t{12} << 20, "0.25", 250},
        {"big", std::uintmax_t{12} << 20, "soon", 3 * kGitIdleBaseMs},
        {"big", std::uintmax_t{12} << 20, "-1", 3 * kGitIdleBaseMs},
    };
    for (const auto& c : cases) {
        if (c.indexBytes != 0)
            fs::resize_file(dir_ / c.folder / ".git" / "index", c.indexBytes);  // sparse
        const ScopedEnvironment limit({c.variable
                                           ? std::string("TWINSCOPE_GIT_TIMEOUT=") + c.variable
                                           : std::string("TWINSCOPE_GIT_TIMEOUT")});
        EXPECT_EQ(GitIdleTimeoutMs((dir_ / c.folder).string()), c.ms)
            << c.folder << " " << c.indexBytes << " " << (c.variable ? c.variable : "");
    }
}

// git's warnings are notes: the first lines as written, then a count.
TEST_F(InputsFixture, GitsWarningsBecomeBoundedNotes) {
    const fs::path git = dir_ / "warning-git";
    Write("warning-git",
          "#!/bin/sh\nprintf 'warning: one\\nwarning: two\\nwarning: three\\nwarning: "
          "four\\nwarning: five' >&2\nprintf '? a.c\\0H 100644 0 0\\tsub/b.c\\0'\n");
    fs::permissions(git, fs::perms::owner_all);
    WalkRequest request;
    request.paths = {"tree"};
    request.gitProgram = git.string();
    const Outcome outcome = Expand(request);
    EXPECT_EQ(outcome.files, (std::vector<std::string>{"tree/a.c", "tree/sub/b.c"}));
    const std::string listing = "git, listing '" + tree.string() + "': ";
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{listing + "warning: one", listing + "warning: two",
                                        listing + "warning: three",
                                        listing + "2 more lines of warnings"}));
}

// The repository git reads is the directory's own: a work tree that git's
// variables name (as in a hook) is listed through them, any other folder as
// if they were not set.
TEST_F(InputsFixture, GitsVariablesNameTheRepositoryOfTheirWorkTreeOnly) {
    // A work tree whose repository lies elsewhere, with an exclude rule of
    // its own; inside it a repository of its own with another rule.
    Write("outer/shown.c", "int x;\n");
    Write("outer/hidden.c", "int x;\n");
    Write("outer/inner/n.c", "int x;\n");
    Write("outer/inner/skip.c", "int x;\n");
    Write("outer/inner/.gitignore", "skip.c\n");
    ASSERT_TRUE(Git(dir_ / "outer", {"init", "-q"}));
    fs::rename(dir_ / "outer" / ".git", dir_ / "outer.git");
    Write("outer.git/info/exclude", "hidden.c\ninner/\n");
    ASSERT_TRUE(Git(dir_ / "outer" / "inner", {"init", "-q"}));
    const ScopedEnvironment hook({"GIT_DIR=" + (dir_ / "outer.git").string(),
                                  "GIT_WORK_TREE=" + (dir_ / "outer").string(),
                                  "GIT_INDEX_FILE=" + (dir_ / "outer.git" / "index").string()});
    struct Case {
        const char* folder;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"outer", {"outer/shown.c"}},
        {"outer/inner", {"outer/inner/n.c"}},
        {"tree", {"tree/a.c", "tree/new.c", "tree/sub/b.c"}},
        {"plain", {"plain/a.c"}},
    };
    for (const auto& c : cases) {
        WalkRequest request;
        request.paths = {c.folder};
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files, c.files) << c.folder;
        EXPECT_TRUE(outcome.notes.empty()) << c.folder << ": " << outcome.notes.front();
    }
}

// A file deeper than any path can name: git warns and leaves it out, the
// walk stops with the error the walk on disk stops with.
TEST_F(InputsFixture, APartGitCannotReadStopsTheWalkAsOnDisk) {
    int fd = ::open((tree / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < 2100; ++level) {  // past PATH_MAX, 4096 bytes
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "deep.c", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(fd);
    ASSERT_GE(file, 0);
    ::close(file);
    WalkRequest request;
    request.paths = {tree.string()};
    const WalkResult git = WalkFiles(request);
    request.useGit = false;
    const WalkResult onDisk = WalkFiles(request);
    // std::filesystem cannot remove what no path names.
    EXPECT_EQ(RunChild({"rm", "-rf", (tree / "sub" / "d").string()}, 4096).exitStatus, 0);
    ASSERT_TRUE(onDisk.error);
    EXPECT_NE(onDisk.error->message.find("File name too long"), std::string::npos)
        << onDisk.error->message;
    ASSERT_TRUE(git.error);
    EXPECT_EQ(git.error->kind, WalkIssue::Kind::Unreadable);
    EXPECT_EQ(git.error->message, onDisk.error->message);
    EXPECT_FALSE(git.notes.empty());  // git's warnings
}

// A repository inside the tree, new or a submodule, is one name to git: its
// files are not read, and a note says so.
TEST_F(InputsFixture, ARepositoryInsideTheTreeIsNotedNotWalked) {
    for (const bool submodule : {false, true}) {  // the submodule last: it stays in the index
        Write("tree/inner/i.c", "int x;\n");
        ASSERT_TRUE(Git(tree / "inner", {"init", "-q"}));
        ASSERT_TRUE(Git(tree / "inner", {"add", "i.c"}));
        ASSERT_TRUE(Git(tree / "inner", {"commit", "-q", "-m", "i"}));
        if (submodule) {
            ASSERT_TRUE(Git(tree, {"add", "inner"}));
        }
        WalkRequest request;
        request.paths = {"tree"};
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files,
                  (std::vector<std::string>{"tree/a.c", "tree/new.c", "tree/sub/b.c"}))
            << submodule;
        ASSERT_EQ(outcome.notes.size(), 1u) << submodule;
        EXPECT_EQ(outcome.notes[0], "submodule or nested repository '" + (tree / "inner").string() +
                                        "' not walked (git lists none of its files; --no-git "
                                        "reads them)");
        request.useGit = false;
        const Outcome onDisk = Expand(request);
        EXPECT_NE(std::find(onDisk.files.begin(), onDisk.files.end(), "tree/inner/i.c"),
                  onDisk.files.end());
        fs::remove_all(tree / "inner");
    }
}

// Links out of the walked folder are counted, not read, unless followed; a
// FIFO, and a file of /proc even through a link, never are; a link inside
// is the file it reaches, read once.
TEST_F(InputsFixture, LinksOutOfTheTreeAndSpecialFilesAreCountedNotRead) {
    Write("outside.c", "int outside;\n");
    for (const char* folder : {"tree", "plain"}) {
        fs::create_symlink("../outside.c", dir_ / folder / "out.c");
        fs::create_symlink("/proc/self/mem", dir_ / folder / "mem.c");
        fs::create_symlink("a.c", dir_ / folder / "same.c");
        ASSERT_EQ(::mkfifo((dir_ / folder / "fifo.c").c_str(), 0600), 0);
    }
    struct Case {
        const char* folder;
        bool useGit;
        bool followLinks;
        std::vector<std::string> files;
        std::vector<std::string> linksOutside;
        std::vector<std::string> special;  // git lists no FIFO
    };
    const Case cases[] = {
        {"plain", false, false, {"plain/a.c"}, {"plain/out.c"}, {"plain/fifo.c", "plain/mem.c"}},
        {"plain", false, true, {"plain/a.c", "plain/out.c"}, {}, {"plain/fifo.c", "plain/mem.c"}},
        {"tree",
         true,
         false,
         {"tree/a.c", "tree/new.c", "tree/sub/b.c"},
         {"tree/out.c"},
         {"tree/mem.c"}},
        {"tree",
         true,
         true,
         {"tree/a.c", "tree/new.c", "tree/out.c", "tree/sub/b.c"},
         {},
         {"tree/mem.c"}},
    };
    for (const auto& c : cases) {
        WalkRequest request;
        request.paths = {(dir_ / c.folder).string()};
        request.includes = {"*.c"};
        request.useGit = c.useGit;
        request.followLinks = c.followLinks;
        const WalkResult result = WalkFiles(request);
        const std::string name = std::string(c.folder) + (c.followLinks ? " following" : "");
        ASSERT_FALSE(result.error) << name << ": " << result.error->message;
        EXPECT_EQ(Relative(result.files, dir_), c.files) << name;
        EXPECT_EQ(Relative(result.linksOutside, dir_), c.linksOutside) << name;
        EXPECT_EQ(Relative(result.specialSkipped, dir_), c.special) << name;
        ASSERT_EQ(result.repeated.size(), 1u) << name;
        EXPECT_EQ(Relative({result.repeated[0].name}, dir_)[0], std::string(c.folder) + "/same.c");
    }
}

}  // namespace
}  // namespace twinscope
