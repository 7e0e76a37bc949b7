// Which files a run reads: directories walked through git or on disk.
#include "core/FileWalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "tests/support/GitFixture.h"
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

}  // namespace
}  // namespace twinscope
