/*
 * Checks how several files become one listing. Each file that has a non-blank line adds a header
 * row of 0, a blank and its path, then those lines; beside the lines run the origin of each row
 * and, per listed file, the row of its header. The tests compare these parts for one and several
 * reading threads, with progress calls, read errors and editor texts standing in for files, and
 * check that numbering afterwards reuses the same memory.
 */
#include "core/MultiFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "tests/support/ScratchFolderTest.h"

namespace twinscope {
namespace {

class JoinFilesTest : public ScratchFolderTest {};

std::vector<std::string> LinesOf(const StringList& list) {
    std::vector<std::string> lines;
    for (const auto& e : list.Entries())
        lines.emplace_back(e.text);
    return lines;
}

TEST_F(JoinFilesTest, WorkedExampleWithAnEmptyMiddleFile) {
    const std::string a = Write("a.c", "int a;\n\n  int b;\n");
    const std::string e = Write("e.c", "");
    const std::string b = Write("b.c", "x\r\ny\r\n");
    const JoinedListing j = JoinFiles({a, e, b}, false);

    // Rows 0 and 3 are headers, which is what the tags of a.c and b.c hold; the empty file keeps
    // its place in the file list but has no row.
    EXPECT_EQ(LinesOf(j.lines),
              (std::vector<std::string>{"0 " + a, "int a;", "  int b;", "0 " + b, "x", "y"}));
    ASSERT_EQ(j.fileList.Count(), 3);
    EXPECT_EQ(j.fileList.Get(0), a);
    EXPECT_EQ(j.fileList.GetTag(0), 0);
    EXPECT_EQ(j.fileList.Get(1), e);
    EXPECT_EQ(j.fileList.GetTag(1), kNoHeaderRow);
    EXPECT_EQ(j.fileList.GetTag(2), 3);
    // Two files gave rows, which sets the flag though false was passed in.
    EXPECT_TRUE(j.multiFile);
    // Physical lines count the blank line that was dropped.
    EXPECT_EQ(j.rows, (std::vector<RowOrigin>{{0, 0}, {0, 1}, {0, 3}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST_F(JoinFilesTest, TheJoinedListingIsNumberedWithoutACopy) {
    // Files read on several threads and on one, some lone CRs among the
    // line ends (more lines than line feeds), a file of many lines.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "line " + std::to_string(i) + (i % 3 == 0 ? "\r" : "\n");
    const std::vector<std::string> names{Write("a.c", "int a;\r\r\rint b;\n"), Write("m.c", many),
                                         Write("c.c", "x\n\ny")};
    for (const int jobs : {1, 3}) {
        JoinedListing j = JoinFiles(names, false, {}, jobs);
        ASSERT_GE(j.lines.RoomInFront(), kNumberingRoom);
        // PrepareListing changes the list in place, so the texts are copied first and the address
        // of the first one is kept.
        const std::vector<std::string> before = LinesOf(j.lines);
        const char* firstText = j.lines.Get(0).data();
        const int column = PrepareListing(j.lines, jobs);
        // 3007 rows need four digits; with the blank after them the text begins in column 6,
        // counted from 1.
        EXPECT_EQ(column, 6);
        ASSERT_EQ(j.lines.Count(), static_cast<int>(before.size()));
        // The old text still lies at its old address, five bytes behind the start of the new
        // number, so the number was written in front of it.
        EXPECT_EQ(j.lines.Get(0).data() + 5, firstText);
        for (int i = 0; i < j.lines.Count(); ++i) {
            std::string number = std::to_string(i + 1);
            number.insert(0, 4 - number.size(), '0');
            ASSERT_EQ(j.lines.Get(i), number + " " + before[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST_F(JoinFilesTest, OneContributingFileKeepsThePreviousFlag) {
    const std::string a = Write("a.c", "p\nq\n");
    // Blanks, tabs and other control bytes such as 0x1A all count as blank, so this file adds no
    // row, not even a header.
    const std::string blank = Write("blank.c", " \n\t\n\x1a\n");
    for (bool before : {false, true}) {
        const JoinedListing j = JoinFiles({blank, a}, before);
        // A single contributing file neither sets nor clears the flag; it comes back as passed in.
        EXPECT_EQ(j.multiFile, before);
        EXPECT_EQ(LinesOf(j.lines), (std::vector<std::string>{"0 " + a, "p", "q"}));
        EXPECT_EQ(j.fileList.GetTag(0), kNoHeaderRow);
        EXPECT_EQ(j.fileList.GetTag(1), 0);
    }
    const JoinedListing none = JoinFiles({blank}, false);
    EXPECT_TRUE(none.lines.Empty());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_FALSE(none.multiFile);
}

TEST_F(JoinFilesTest, TheSameFileTwiceAppearsTwice) {
    const std::string a = Write("a.c", "p\nq\n");
    const JoinedListing j = JoinFiles({a, a}, false);
    EXPECT_EQ(LinesOf(j.lines), (std::vector<std::string>{"0 " + a, "p", "q", "0 " + a, "p", "q"}));
    EXPECT_EQ(j.fileList.GetTag(0), 0);
    EXPECT_EQ(j.fileList.GetTag(1), 3);
    EXPECT_TRUE(j.multiFile);
    // Row 4 is p in the second copy; only the file index tells its origin from that of row 1.
    EXPECT_EQ(j.rows[4], (RowOrigin{1, 1}));
}

TEST_F(JoinFilesTest, ReportsProgressAndFailsOnAMissingFile) {
    const std::string a = Write("a.c", "p\nq\n");
    const std::string missing = (dir_ / "missing.c").string();
    std::vector<std::pair<int, int>> calls;
    try {
        JoinFiles({a, missing}, false, [&](int i, int n) { calls.emplace_back(i, n); });
        FAIL() << "no error";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // The call for file 1 comes before its reading fails, and indexes count from 0.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
}

// A FIFO fed by a program would be read forever; it is refused unread.
TEST_F(JoinFilesTest, RefusesAFifo) {
    const std::string a = Write("a.c", "p\nq\n");
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        JoinFiles({a, fifo}, false);
        FAIL() << "no error";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + fifo + ": not a regular file");
    }
}

TEST_F(JoinFilesTest, AnyNumberOfThreadsJoinsTheSame) {
    // Files of different sizes, blank ones among them, so that threads finish
    // out of order.
    std::vector<std::string> names;
    for (int f = 0; f < 40; ++f) {
        std::string bytes;
        // Every seventh file gets no lines; the others get up to 1800, a fifth of them blank.
        for (int k = 0; k < (f % 7) * 300; ++k)
            bytes += k % 5 == 0 ? "\r\n" : "line " + std::to_string(f * 1000 + k) + "\r";
        names.push_back(Write("f" + std::to_string(f) + ".c", bytes));
    }
    const JoinedListing one = JoinFiles(names, false, {}, 1);
    // 0 is accepted as a count, and 64 is more than the 40 files.
    for (const int jobs : {0, 2, 4, 64}) {
        std::vector<int> progress;
        // The callback appends without a lock, so it relies on calls that do not overlap; they
        // come once per file, in list order.
        const JoinedListing many = JoinFiles(
            names, false, [&](int i, int) { progress.push_back(i); }, jobs);
        EXPECT_EQ(many.lines, one.lines) << jobs;
        EXPECT_EQ(many.fileList, one.fileList) << jobs;
        EXPECT_EQ(many.rows, one.rows) << jobs;
        EXPECT_EQ(many.multiFile, one.multiFile) << jobs;
        ASSERT_EQ(progress.size(), names.size());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }

    // No reading thread can start (a tight memory limit): the files are
    // read all the same.
    for (const int limit : {0, 1}) {
        LimitThreadStartsForTesting(limit);
        const JoinedListing few = JoinFiles(names, false, {}, 8);
        // Set back before anything is checked, so that later joins are not limited.
        LimitThreadStartsForTesting(-1);
        EXPECT_EQ(few.lines, one.lines) << limit;
        EXPECT_EQ(few.rows, one.rows) << limit;
    }

    // Of two unreadable files, the error names the first in list order.
    std::vector<std::string> broken = names;
    broken[30] = (dir_ / "missing30.c").string();
    broken[5] = (dir_ / "missing5.c").string();
    // With 8 jobs, file 30 can fail before file 5 is read, yet the error must be that of file 5.
    for (const int jobs : {1, 8}) {
        try {
            JoinFiles(broken, false, {}, jobs);
            // Does not leave the test, unlike FAIL, so the other job count is still tried.
            ADD_FAILURE() << "no error with " << jobs << " jobs";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("missing5.c"), std::string::npos) << e.what();
        }
    }
}

TEST(AppendNonBlankLines, CutsLikeTheStringListAndCountsPhysicalLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        std::vector<int> fileLines;
    } cases[] = {
        {"", {}, {}},
        {"a", {"a"}, {1}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}, {1, 2, 3, 4}},
        {"a\r\r\nb\n\n", {"a", "b"}, {1, 3}},
        {"\n\n  x  \n", {"  x  "}, {3}},
        {"\xEF\xBB\xBFz\n\x01\x02\ny\n", {"z", "y"}, {1, 3}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}, {1, 2}},
        {"\xA0\n", {"\xA0"}, {1}},  // above 0x20: not blank
    };
    for (const auto& c : cases) {
        StringList lines;
        std::vector<int> fileLines;
        EXPECT_EQ(AppendNonBlankLines(c.bytes, lines, fileLines), static_cast<int>(c.lines.size()));
        EXPECT_EQ(LinesOf(lines), c.lines) << c.bytes;
        EXPECT_EQ(fileLines, c.fileLines) << c.bytes;

        // The same cut as loading, minus the blank lines.
        StringList loaded;
        loaded.LoadFromBytes(c.bytes);
        std::vector<std::string> expected;
        for (const auto& e : loaded.Entries()) {
            // The set starts with a zero byte, so its length of 33 is given: the 32 control bytes
            // and the blank.
            if (e.text.find_first_not_of(std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\v\f\r"
                                                     "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
                                                     "\x19\x1a\x1b\x1c\x1d\x1e\x1f ",
                                                     33)) != std::string::npos) {
                expected.emplace_back(e.text);
            }
        }
        EXPECT_EQ(LinesOf(lines), expected) << c.bytes;
    }
}

// An editor's unsaved text stands for its file, also one that is missing
// on disk, on the calling thread and on readers alike.
TEST_F(JoinFilesTest, OverlayTextsStandForTheirFiles) {
    const std::string a = Write("a.c", "on disk\n");
    const std::string b = Write("b.c", "b\n");
    const std::string gone = (dir_ / "gone.c").string();
    const ContentOverlay overlay{{a, "\nunsaved\n\nmore\n"}, {gone, "new\n"}};
    for (const int jobs : {1, 4}) {
        const JoinedListing j = JoinFiles({a, b, gone}, false, {}, jobs, &overlay);
        EXPECT_EQ(LinesOf(j.lines), (std::vector<std::string>{"0 " + a, "unsaved", "more", "0 " + b,
                                                              "b", "0 " + gone, "new"}))
            << jobs;
        EXPECT_EQ(j.rows[1], (RowOrigin{0, 2})) << jobs;
        EXPECT_EQ(j.rows[2], (RowOrigin{0, 4})) << jobs;
    }
}

}  // namespace
}  // namespace twinscope
