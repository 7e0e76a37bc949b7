// Which files a run reads: directories walked through git or on disk, and
// the names of a --files-from list.
#include "cli/Inputs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/ChildProcess.h"
#include "cli/CliError.h"
#include "cli/NameList.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

namespace fs = std::filesystem;
using clitest::ScratchDir;

// Runs git inside the given folder through -C, so the test's own working directory does not
// matter. True means exit status 0.
bool Git(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "-C", dir.string()});
    return RunChild(args, 1 << 20).exitStatus == 0;
}

// A work tree with each kind of file git treats its own way, beside a plain
// folder and a repository whose index is damaged:
//   tree/a.c, tree/sub/b.c  tracked
//   tree/gone.c             tracked, deleted from disk but not from the index
//   tree/new.c              new, not yet added
//   tree/build/gen.c        ignored by .gitignore
class InputsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and the test body is not run, so tests in this
        // fixture may count on git and on the files below.
        if (RunChild({"git", "--version"}, 4096).exitStatus != 0)
            GTEST_SKIP() << "git is not installed";
        tree = scratch.Path() / "tree";
        for (const char* name : {"a.c", "sub/b.c", "gone.c", "build/gen.c", "notes.txt"})
            scratch.Write("tree/" + std::string(name), "int x;\n");
        scratch.Write("tree/.gitignore", "build/\n");
        ASSERT_TRUE(Git(tree, {"init", "-q"}));
        ASSERT_TRUE(Git(tree, {"add", ".gitignore", "a.c", "sub/b.c", "gone.c", "notes.txt"}));
        // Deleting only after the add keeps the name in the index, so git still lists a file that
        // is no longer there to read.
        fs::remove(tree / "gone.c");
        // Written after the add, so it stays untracked without being ignored.
        scratch.Write("tree/new.c", "int y;\n");

        scratch.Write("plain/a.c", "int x;\n");
        scratch.Write("broken/a.c", "int x;\n");
        ASSERT_TRUE(Git(scratch.Path() / "broken", {"init", "-q"}));
        // The folder still looks like a work tree, but git cannot read its index, so listing the
        // files fails. That differs from the plain folder, which has no repository at all.
        scratch.Write("broken/.git/index", "not an index");
    }

    struct Outcome {
        std::vector<std::string> files;
        std::vector<std::string> notes;
    };
    // Runs ExpandInputs on paths given relative to the scratch folder and returns file names
    // relative to it again, so the expected lists need no temporary path. The request is taken by
    // value because its paths, patterns and note callback are changed here. Without include
    // patterns it takes *.c, which keeps notes.txt and .gitignore out of the results.
    Outcome Expand(InputRequest request) {
        Outcome outcome;
        if (request.includes.empty())
            request.includes = {"*.c"};
        for (auto& path : request.paths)
            path = (scratch.Path() / path).string();
        // The callback holds a reference to the local outcome, so it is valid only until this
        // function returns.
        request.note = [&](const std::string& text) { outcome.notes.push_back(text); };
        for (auto& file : ExpandInputs(request).files)
            outcome.files.push_back(fs::path(file).lexically_relative(scratch.Path()).string());
        return outcome;
    }

    ScratchDir scratch;
    fs::path tree;
};

TEST_F(InputsFixture, DirectoriesInAWorkTreeAreListedByGit) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool useGit;
        std::vector<std::string> excludes;
        std::vector<std::string> files;
        // Whether exactly one note is expected; otherwise there must be none. The wording is not
        // checked here.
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
        InputRequest request;
        request.paths = c.paths;
        request.useGit = c.useGit;
        request.excludes = c.excludes;
        const Outcome outcome = Expand(request);
        EXPECT_EQ(outcome.files, c.files) << c.name;
        EXPECT_EQ(outcome.notes.size(), c.note ? 1u : 0u) << c.name;
    }
}

TEST_F(InputsFixture, NamesKeepTheFormTheUserGave) {
    InputRequest request;
    request.paths = {tree.string() + "/", tree.string() + "/sub/../sub"};
    request.includes = {"b.c"};
    const InputFiles inputs = ExpandInputs(request);
    EXPECT_EQ(inputs.files, (std::vector<std::string>{tree.string() + "/sub/b.c"}));
    // The second name reaches the same file: left out, in the form given.
    ASSERT_EQ(inputs.repeated.size(), 1u);
    EXPECT_EQ(inputs.repeated[0].name, tree.string() + "/sub/../sub/b.c");
    EXPECT_EQ(inputs.repeated[0].first, tree.string() + "/sub/b.c");
}

TEST_F(InputsFixture, WithoutGitTheWalkIsOnDiskAndOnlyAWorkTreeEarnsANote) {
    for (const char* folder : {"tree", "plain"}) {
        InputRequest request;
        request.paths = {folder};
        // Nothing is created under this name, so starting git fails even on a machine that has it.
        request.gitProgram = (scratch.Path() / "no-such-git").string();
        const Outcome outcome = Expand(request);
        // Expand worked on its own copy, so the paths here are still relative and can be expanded
        // a second time.
        InputRequest onDisk = request;
        onDisk.useGit = false;
        EXPECT_EQ(outcome.files, Expand(onDisk).files) << folder;
        // The folder is a char pointer; the std::string makes this compare the text and not the
        // addresses.
        if (folder == std::string("tree")) {
            ASSERT_EQ(outcome.notes.size(), 1u);
            EXPECT_EQ(outcome.notes[0], "cannot list the files of '" + tree.string() +
                                            "' through git (git not found); reading every file "
                                            "in it, ignored ones too");
        } else {
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
        }
    }
}

TEST_F(InputsFixture, AFolderWithNothingToTakeIsAnError) {
    InputRequest request;
    request.paths = {"tree"};
    // A pattern of its own keeps Expand from filling in *.c, which would find files in the tree.
    request.includes = {"*.java"};
    EXPECT_THROW(Expand(request), CliError);
}

// With line feeds, empty names are dropped and a carriage return before the line feed is cut, but
// spaces stay. With NUL bytes, line feeds and carriage returns belong to the name.
TEST(NameList, NamesEndAtLineFeedsOrAtNulBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        bool nul;
        std::vector<std::string> names;
    };
    // The s suffix makes a std::string of the full literal length; a plain literal would be cut at
    // its first NUL byte.
    const Case cases[] = {
        {"a.c\nsrc/b.c\n", false, {"a.c", "src/b.c"}},
        {"a.c\nlast.c", false, {"a.c", "last.c"}},
        {"\n\na.c\n\n", false, {"a.c"}},
        {"win.c\r\nb.c\r\n", false, {"win.c", "b.c"}},
        {" spaced name.c \n", false, {" spaced name.c "}},
        {"a.c\0line\nfeed.c\0\0"s, true, {"a.c", "line\nfeed.c"}},
        {"cr.c\r\0"s, true, {"cr.c\r"}},
        {"", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitNameList(c.bytes, c.nul), c.names) << c.bytes;
}

TEST(NameList, AMissingOrOversizedListIsAnError) {
    ScratchDir scratch;
    const std::string list = scratch.Write("list", "a.c\nb.c\n");
    EXPECT_EQ(ReadNameList(list, false), (std::vector<std::string>{"a.c", "b.c"}));
    // Turns the thrown CliError into its text so that it can be compared. A call that does not
    // throw gives "no error", which matches none of the expected messages, and other exception
    // types pass through and fail the test.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const CliError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The list is 8 bytes long, two names of three characters with a line feed each, so a limit of
    // 7 is exceeded by a single byte.
    EXPECT_EQ(message([&] { ReadNameList(list, false, 7); }),
              "cannot read file list '" + list + "': longer than 7 bytes");
    EXPECT_EQ(message([&] { ReadNameList(list + ".missing", false); }),
              "cannot read file list '" + list + ".missing': No such file or directory");
    // A folder exists and may even open for reading on some systems, so it has its own message.
    EXPECT_EQ(message([&] { ReadNameList(scratch.Path().string(), false); }),
              "cannot read file list '" + scratch.Path().string() + "': is a directory");
}

}  // namespace
}  // namespace twinscope::cli
