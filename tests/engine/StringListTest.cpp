/*
 * Tests a list of text lines that carry an integer tag each: loading from bytes and files,
 * editing, sorting, joining and prefixing. The loading tests write files through a shared fixture
 * or open special paths, then compare the texts copied out of the list. Several editing tests keep
 * a plain vector beside the list, apply the same steps to both and compare them. The storage tests
 * hold on to string views and data pointers, since entries share blocks that pass from list to
 * list: an unchanged address shows that bytes were taken over, not copied.
 */
#include "engine/StringList.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Errors.h"
#include "engine/FileBytes.h"

namespace twinscope {
namespace {

// Copies each text into a string of its own, so the result no longer depends on the list's blocks.
std::vector<std::string> Texts(const StringList& l) {
    std::vector<std::string> r;
    for (const auto& e : l.Entries())
        r.emplace_back(e.text);
    return r;
}

TEST(StringListLoadTest, LineEndRules) {
    using V = std::vector<std::string>;
    // CR, LF and CR LF each end one line, and the pair counts once: "a\r\r\nb" gives "a", an empty
    // line and "b", while "\n\r" holds two line ends and gives two empty lines. An end after the
    // last line adds no entry. The three BOM bytes are dropped only at the front and stay when
    // they follow "x". The case with a zero byte passes its length of 7, because a string built
    // from the bare literal would stop at that zero.
    struct Case {
        std::string bytes;
        V want;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {"\xEF\xBB\xBFx\ny", {"x", "y"}},
        {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},
        {"\xEF\xBB\xBF", {}},
    };
    for (const auto& c : cases) {
        StringList l;
        l.LoadFromBytes(c.bytes);
        EXPECT_EQ(Texts(l), c.want) << testing::PrintToString(c.bytes);
    }
}

TEST(StringListLoadTest, MissingFileAndDirectoryNameFileAndReason) {
    StringList l;
    try {
        l.LoadFromFile("/nonexistent/file.txt");
        // FAIL() returns from the test function, so a load that does not throw ends the test here
        // and the directory case below is not tried.
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot open /nonexistent/file.txt: No such file or directory");
    }
    try {
        // On Linux a directory can be opened for reading and the error comes only with the read,
        // yet the message has to take the same form as for a file that cannot be opened.
        l.LoadFromFile("/tmp");
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot open /tmp: Is a directory");
    }
}

// A file in a fresh temporary folder, removed with the folder.
class TempFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders apart when several tests, or several
        // runs of the program, are active at once.
        dir_ = std::filesystem::temp_directory_path() /
               ("twinscope_sl_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path and loads the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::filesystem::path dir_;
};

using StringListFileTest = TempFileTest;

TEST_F(StringListFileTest, LoadsFileReplacingContentAndTags) {
    const auto path = Write("a.txt", "one\r\ntwo\rthree\n");
    StringList l;
    // The nonzero tag 5 matters: if the load replaced the texts but left the tags alone, entry 0
    // would still report 5 afterwards.
    l.Append("old", 5);
    l.LoadFromFile(path);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(l.GetTag(0), 0);
}

TEST_F(StringListFileTest, ZeroByteEndsTheTextAndBomIsDropped) {
    // The literal is split because "\xBFa" would read the "a" as one more hex digit. The length is
    // 3 BOM bytes plus 8 for the rest, 11 in all, and it has to be given because of the zero byte
    // inside.
    const auto path = Write("z.txt", std::string("\xEF\xBB\xBF"
                                                 "a\nb\0c\nd\n",
                                                 11));
    StringList l;
    l.LoadFromFile(path);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "b"}));
    // The raw reader keeps every byte.
    EXPECT_EQ(ReadFileBytes(path).size(), 11u);
}

TEST_F(StringListFileTest, OneHugeLineAndBinaryBytesLoad) {
    // Fifty million bytes with a single CR LF at the end must stay one entry, with the line end
    // not counted in its size.
    std::string huge(50'000'000, 'q');
    huge += "\r\n";
    const auto path = Write("huge.txt", huge);
    StringList l;
    l.LoadFromFile(path);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Get(0).size(), 50'000'000u);

    std::string binary;
    // Starts at 1 because a zero byte would end the text and hide the bytes behind it.
    for (int i = 1; i < 256; ++i)
        binary += static_cast<char>(i);
    l.LoadFromFile(Write("bin", binary + binary));
    // 1..9 / 11 12 / 14..255 1..9 / 11 12 / 14..255: cut at every LF and CR.
    EXPECT_EQ(l.Count(), 5);
    // The last entry runs from byte 14 to byte 255 of the second copy, 255 - 14 + 1 = 242 bytes,
    // and needs no line end to be kept.
    EXPECT_EQ(l.Get(4).size(), 242u);
}

TEST_F(StringListFileTest, FailingLoadKeepsTheOldContent) {
    // The new content may replace the old only after the file has been read, otherwise a failed
    // load would leave the list empty or half filled.
    StringList l{"keep"};
    EXPECT_THROW(l.LoadFromFile((dir_ / "missing").string()), LoadError);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"keep"}));
}

TEST_F(StringListFileTest, UnreadableFileNamesTheReason) {
    // Permission bits do not stop root, so the load would succeed and run into the FAIL() below.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const auto path = Write("secret", "x");
    // TearDown can still delete the file, since removal depends on the permissions of the folder
    // and not on those of the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    try {
        StringList().LoadFromFile(path);
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + path + ": Permission denied");
    }
}

TEST_F(StringListFileTest, FifoWithoutWriterDoesNotHang) {
    const auto path = (dir_ / "fifo").string();
    // A blocking open of a FIFO for reading waits until some process opens it for writing. Nobody
    // does here, so the test finishes only if the loader opens the path without waiting.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    StringList l{"old"};
    l.LoadFromFile(path);  // no writer: read ends at once with no bytes
    EXPECT_TRUE(l.Empty());
}

TEST(StringListLoadTest, EndlessDeviceStopsAtItsFirstZeroByte) {
    StringList l{"old"};
    // The device never reports an end of file. The loader has to look for the zero byte while it
    // reads; collecting the whole content first would not finish.
    l.LoadFromFile("/dev/zero");
    EXPECT_TRUE(l.Empty());
}

TEST(StringListTest, EditingTagsAndText) {
    // The three inserts give a, b, c with tag 1 on a and 2 on b. Then c gets tag 9, b becomes "B"
    // and a is deleted, so c moves from index 2 to 1 and has to bring its 9 along.
    StringList l;
    l.Append("b", 2);
    l.InsertFront("a", 1);
    l.Append("c");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetTag(0), 1);
    l.PutTag(2, 9);
    l.Put(1, "B");
    l.Delete(0);
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"B", "c"}));
    EXPECT_EQ(l.GetTag(1), 9);
    // Text() puts CR LF after each entry, the last one included.
    EXPECT_EQ(l.Text(), "B\r\nc\r\n");
    StringList m{"x"};
    m.AppendAll(l);
    EXPECT_EQ(m.Count(), 3);
    // With three entries, index 3 is the first one out of range. Negative indexes and deletion
    // from an empty list are refused with the same exception.
    EXPECT_THROW(m.Get(3), IndexError);
    EXPECT_THROW(m.Get(-1), IndexError);
    EXPECT_THROW(StringList().Delete(0), IndexError);
}

TEST(StringListTest, DeleteIfKeepsOrderAndTags) {
    StringList l;
    for (int i = 0; i < 6; ++i)
        l.Append(std::to_string(i), i * 10);
    // The tags are 0, 10, 20, 30, 40 and 50. The multiples of 20 go, which leaves 10, 30 and 50,
    // so the entry now at index 2 must carry 50.
    l.DeleteIf([](const StringList::Entry& e) { return e.tag % 20 == 0; });
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(l.GetTag(2), 50);
}

TEST(StringListTest, SortSurvivesComparisonsThatAreNoOrdering) {
    // std::sort runs off the end of its range with such comparisons; the list
    // must come out as some permutation of its entries instead.
    using Compare = StringList::Comparison;
    // The first two give the same answer whichever way round a pair is asked, the third calls
    // equal texts smaller than each other, and the fourth derives its sign from the indexes alone.
    const Compare comparisons[] = {
        [](const StringList&, int, int) { return -1; },
        [](const StringList&, int, int) { return 1; },
        [](const StringList& l, int i, int j) { return l.Get(i) <= l.Get(j) ? -1 : 1; },
        [](const StringList&, int i, int j) { return (i * 7 + j * 3) % 5 - 2; },
    };
    for (const auto& compare : comparisons) {
        StringList l;
        // The texts repeat after three entries but the tags 0 to 199 are unique. Sorted afterwards
        // they must give 0 to 199 again, which shows that no entry was lost or doubled.
        for (int i = 0; i < 200; ++i)
            l.Append(std::to_string(i % 3), i);
        l.Sort(compare);
        ASSERT_EQ(l.Count(), 200);
        std::vector<int> tags;
        for (const auto& e : l.Entries())
            tags.push_back(e.tag);
        std::sort(tags.begin(), tags.end());
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(tags[static_cast<std::size_t>(i)], i);
    }
}

// Tags are kept only once one is not 0: every edit must keep them with
// their entries whether a list has them from the start, from partway, or
// not at all, and whichever side of a join has them.
TEST(StringListTest, TagsFollowTheirEntriesThroughEveryEdit) {
    using Model = std::vector<std::pair<std::string, int>>;
    auto entries = [](const StringList& l) {
        Model m;
        for (const StringList::Entry e : l.Entries())
            m.emplace_back(e.text, e.tag);
        return m;
    };
    auto list = [](const std::vector<std::pair<const char*, int>>& rows) {
        StringList l;
        for (const auto& [text, tag] : rows)
            l.Append(text, tag);
        return l;
    };
    // In the tagged list the first entry still has tag 0, so its tags begin partway through the
    // list.
    const std::vector<std::pair<const char*, int>> untagged{{"a", 0}, {"b", 0}};
    const std::vector<std::pair<const char*, int>> tagged{{"c", 0}, {"d", 7}};
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> left;
        std::vector<std::pair<const char*, int>> right;
    };
    for (const Case& c : std::vector<Case>{{"none", untagged, untagged},
                                           {"right only", untagged, tagged},
                                           {"left only", tagged, untagged},
                                           {"both", tagged, tagged}}) {
        SCOPED_TRACE(c.name);
        // The expected result is built by joining two plain vectors, so it does not depend on the
        // joining code under test.
        Model want = entries(list(c.left));
        const Model right = entries(list(c.right));
        want.insert(want.end(), right.begin(), right.end());

        StringList moved = list(c.left);
        moved.AppendAll(list(c.right));
        EXPECT_EQ(entries(moved), want);
        StringList copied = list(c.left);
        copied.AppendAll(list(c.right));
        EXPECT_EQ(entries(copied), want);
        // Joined() empties the lists it is given, so it gets newly built parts.
        std::vector<StringList> parts{list(c.left), list(c.right)};
        EXPECT_EQ(entries(StringList::Joined(parts, 2)), want);
        EXPECT_EQ(entries(StringList(moved)), want);

        // In the "right only" case the rows become front 3, a 0, b 0, c 0, d 7. Deleting index 2
        // removes b, and DeleteIf later removes c. What remains is front 3, a 0, d 7, so the 7 has
        // moved two places with its entry.
        moved.InsertFront("front", 3);
        want.insert(want.begin(), {"front", 3});
        moved.Delete(2);
        want.erase(want.begin() + 2);
        moved.PutTag(1, 0);
        want[1].second = 0;
        EXPECT_EQ(entries(moved), want);
        for (int i = 0; i < moved.Count(); ++i)
            EXPECT_EQ(moved.GetTag(i), want[static_cast<std::size_t>(i)].second) << i;
        moved.DeleteIf([](const StringList::Entry& e) { return e.text == "c"; });
        std::erase_if(want, [](const auto& e) { return e.first == "c"; });
        EXPECT_EQ(entries(moved), want);
    }
}

TEST(StringListTest, SortMovesTagsWithEntries) {
    StringList l;
    l.Append("b", 0);
    l.Append("a", 1);
    l.Append("c", 2);
    // The comparison gets the list and two indexes, not texts, and returns a negative, zero or
    // positive number as compare() does.
    l.Sort([](const StringList& list, int i, int j) { return list.Get(i).compare(list.Get(j)); });
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.GetTag(0), 1);
    EXPECT_EQ(l.GetTag(1), 0);
}

// The entries share large blocks; these are the ways an entry's bytes could
// end up overwritten or lost when another entry changes.
TEST(StringListStorageTest, ViewsOutliveAppendsAndEntriesAreTheirOwn) {
    StringList l;
    l.Append("first");
    // This view is kept across more than 20,000 appends, so growing the list must not move the
    // bytes of entries already stored.
    const std::string_view first = l.Get(0);
    const std::string big(5000, 'b');  // larger than a shared block
    // "first" occupies index 0, so number i ends up at index i + 1. The large texts for i = 0 and
    // i = 1000 are therefore at indexes 1 and 1001.
    for (int i = 0; i < 20000; ++i)
        l.Append(i % 1000 == 0 ? big : std::to_string(i));
    EXPECT_EQ(first, "first");
    EXPECT_EQ(l.Get(1001), big);
    // Self-appends read bytes of the list while it grows.
    for (int i = 0; i < 300; ++i)
        l.Append(l.Get(i));
    EXPECT_EQ(l.Get(20001), "first");
    EXPECT_EQ(l.Get(20002), big);
    // A shorter text stays in place, a longer one moves; neighbours keep theirs.
    l.Put(2, "x");
    // Index 3 holds "2", so the text without its first character is empty.
    l.Put(3, l.Get(3).substr(1));  // overlapping bytes
    l.Put(4, std::string(300, 'y'));
    EXPECT_EQ(l.Get(2), "x");
    EXPECT_EQ(l.Get(3), "");
    EXPECT_EQ(l.Get(4), std::string(300, 'y'));
    EXPECT_EQ(l.Get(5), "4");
    // Index 5 holds "4" and becomes "04". The entry behind it is checked too, as the longer text
    // must not run into its bytes.
    l.Prepend(5, "0");
    EXPECT_EQ(l.Get(5), "04");
    EXPECT_EQ(l.Get(6), "5");
    // Copies are deep: changing one leaves the other.
    StringList copy = l;
    copy.Put(0, "changed");
    EXPECT_EQ(l.Get(0), "first");
    EXPECT_TRUE(copy != l);
    copy.Put(0, "first");
    EXPECT_TRUE(copy == l);
}

TEST(StringListStorageTest, JoinedTakesEveryPartInOrderWithoutCopyingBytes) {
    // Many small parts and a few large ones, empty ones among them: the
    // slots are copied in tasks that each take several parts.
    std::vector<StringList> parts;
    std::vector<std::string> want;
    for (int p = 0; p < 400; ++p) {
        StringList& part = parts.emplace_back();
        // Part 0 is empty and part 1 has 30,000 lines, so the first joined entry comes from part
        // 1.
        const int lines = p % 7 == 0 ? 0 : p % 50 == 1 ? 30000 : p % 5;
        for (int i = 0; i < lines; ++i) {
            want.push_back(std::to_string(p) + ":" + std::to_string(i));
            // The part number is both the tag and the start of the text, so each joined entry can
            // be checked for the right tag from its own text.
            part.Append(want.back(), p);
        }
    }
    const std::string_view firstOfLarge = parts[1].Get(0);
    for (const int jobs : {1, 4}) {
        // Joining takes the entries out of the parts, so each thread count works on a deep copy
        // and the originals stay whole for the address check further down.
        std::vector<StringList> copies = parts;
        const StringList joined = StringList::Joined(copies, jobs);
        ASSERT_EQ(joined.Count(), static_cast<int>(want.size()));
        for (int i = 0; i < joined.Count(); ++i) {
            ASSERT_EQ(joined.Get(i), want[static_cast<std::size_t>(i)]);
            ASSERT_EQ(std::to_string(joined.GetTag(i)),
                      want[static_cast<std::size_t>(i)].substr(
                          0, want[static_cast<std::size_t>(i)].find(':')));
        }
        for (const StringList& part : copies)
            EXPECT_TRUE(part.Empty());
    }
    const StringList joined = StringList::Joined(parts, 2);
    EXPECT_EQ(joined.Get(0).data(), firstOfLarge.data());  // taken over, not copied
    std::vector<StringList> none;
    EXPECT_TRUE(StringList::Joined(none, 4).Empty());
}

TEST(StringListStorageTest, AppendAllMovesOrCopiesEveryEntry) {
    auto numbered = [](int from, int to) {
        StringList l;
        for (int i = from; i < to; ++i)
            l.Append("line " + std::to_string(i), i);
        return l;
    };
    StringList joined;
    joined.Reserve(30);
    joined.AppendAll(numbered(0, 10));
    StringList part = numbered(10, 20);
    const std::string_view moved = part.Get(0);
    joined.AppendAll(std::move(part));
    joined.AppendAll(numbered(20, 30));
    ASSERT_EQ(joined.Count(), 30);
    EXPECT_EQ(moved, "line 10");  // taken over, not copied
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(joined.Get(i), "line " + std::to_string(i));
        ASSERT_EQ(joined.GetTag(i), i);
    }
    joined.AppendAll(joined);
    joined.AppendAll(std::move(joined));
    ASSERT_EQ(joined.Count(), 120);
    EXPECT_EQ(joined.Get(119), "line 29");
    joined.Clear();
    EXPECT_TRUE(joined.Empty());
    joined.Append("again");
    EXPECT_EQ(joined.Get(0), "again");
    // A list moved from owns nothing: appending to it never writes into the
    // blocks that went to the other list.
    StringList from{"kept"};
    StringList to(std::move(from));
    from.Append("elsewhere");
    to.Append("other");
    EXPECT_EQ(to.Count(), 2);
    EXPECT_EQ(to.Get(0), "kept");
    EXPECT_EQ(to.Get(1), "other");
    EXPECT_EQ(from.Get(0), "elsewhere");
    StringList other;
    // Move assignment has to detach the source just as move construction does, or the append to
    // the old list could write into the block that holds "kept".
    other = std::move(to);
    to.Append("x");
    EXPECT_EQ(other.Get(0), "kept");
}

TEST(StringListStorageTest, AnEntryOf4GiBOrMoreIsRefusedBeforeItsBytesAreRead) {
    // Mapped but never touched: the refusal must come before any copy.
    const std::size_t size = (std::size_t{1} << 32) + 1;
    void* const bytes =
        ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(bytes, MAP_FAILED);
    const std::string_view huge(static_cast<const char*>(bytes), size);
    StringList l{"a"};
    EXPECT_THROW(l.Append(huge), Error);
    EXPECT_THROW(l.Put(0, huge), Error);
    EXPECT_THROW(l.Prepend(0, huge), Error);
    // Here the excessive length comes from the length callback. The refusal must come before the
    // list is altered, since the entry is compared with "a" afterwards.
    EXPECT_THROW(l.PrependEach([size](int) { return size; }, [](int, char*) {}), Error);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Get(0), "a");
    ::munmap(bytes, size);
}

TEST(StringListStorageTest, PrependEachOnSeveralThreadsKeepsTextsAndTags) {
    // More entries than one thread's share, some empty, of different lengths.
    StringList l;
    for (int i = 0; i < 100000; ++i)
        l.Append(i % 7 == 0 ? std::string() : std::string(static_cast<std::size_t>(i % 50), 'a'),
                 i);
    // The first callback gives the length of the prefix and the second writes exactly that many
    // bytes. Both may run on several threads, so they depend on the index alone. Entry 5 has the
    // body "aaaaa" and a prefix of 5 % 3 = 2 characters, and becomes "01aaaaa".
    l.PrependEach([](int i) { return static_cast<std::size_t>(i % 3); },
                  [](int i, char* out) {
                      for (int k = 0; k < i % 3; ++k)
                          out[k] = static_cast<char>('0' + k);
                  });
    for (int i = 0; i < 100000; ++i) {
        const std::string body =
            i % 7 == 0 ? "" : std::string(static_cast<std::size_t>(i % 50), 'a');
        ASSERT_EQ(l.Get(i), std::string("012").substr(0, static_cast<std::size_t>(i % 3)) + body)
            << i;
        ASSERT_EQ(l.GetTag(i), i);
    }
}

TEST(StringListStorageTest, PrependEachFillsTheRoomInFrontWithoutMovingTheTexts) {
    // Entries made every way the list makes them, and more than one thread's
    // share, so that every piece writes into its own entries' room.
    StringList l;
    l.KeepRoomInFront(4);
    // Room can be asked for only while the list is empty, because entries already stored have none
    // in front of them.
    EXPECT_THROW(StringList{"x"}.KeepRoomInFront(4), Error);
    for (int i = 0; i < 70000; ++i)
        l.Append(i % 5 == 0 ? std::string() : std::string(static_cast<std::size_t>(i % 9), 'a'), i);
    // A new first entry, a replaced text, a prefixed one and a deletion must each leave 4 bytes of
    // room, as the number reported below holds for the whole list.
    l.InsertFront("front", -1);
    l.Put(1, "a longer text than before");
    l.Prepend(2, "pre");
    l.DeleteIf([](const StringList::Entry& e) { return e.tag == 3; });
    std::vector<std::string> texts;
    std::vector<const char*> starts;
    for (const auto& e : l.Entries()) {
        texts.emplace_back(e.text);
        starts.push_back(e.text.data());
    }
    ASSERT_EQ(l.RoomInFront(), 4U);
    auto prefix = [](int i) {
        return std::string("#=>").substr(0, static_cast<std::size_t>(i % 4));
    };
    auto prependAll = [&](StringList& list) {
        list.PrependEach([&](int i) { return prefix(i).size(); },
                         [&](int i, char* out) { prefix(i).copy(out, prefix(i).size()); });
    };
    prependAll(l);
    // The prefixes are 0 to 3 bytes long, and the longest decides what is left for the list: 4 - 3
    // = 1.
    EXPECT_EQ(l.RoomInFront(), 1U);
    for (int i = 0; i < l.Count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(l.Get(i), prefix(i) + texts[k]) << i;
        // The old text must begin at its former address, directly behind the prefix, which shows
        // that the prefix was written into the room and the text did not move.
        ASSERT_EQ(l.Get(i).data() + prefix(i).size(), starts[k]) << i;
    }
    // Room for one byte left: longer prefixes take the copy, with the same result.
    prependAll(l);
    EXPECT_EQ(l.RoomInFront(), 0U);
    for (int i = 0; i < l.Count(); ++i)
        ASSERT_EQ(l.Get(i), prefix(i) + prefix(i) + texts[static_cast<std::size_t>(i)]) << i;
}

TEST(StringListStorageTest, EntriesTakenFromAListWithoutRoomLeaveNoneToRelyOn) {
    auto roomy = [] {
        StringList l;
        l.KeepRoomInFront(8);
        l.Append("roomy");
        return l;
    };
    StringList plain{"plain"};
    StringList taken = roomy();
    // The entry taken over has no room in front of it, so the combined list must report 0 even
    // though its own entry has 8 bytes.
    taken.AppendAll(std::move(plain));
    EXPECT_EQ(taken.RoomInFront(), 0U);
    std::vector<StringList> parts;
    parts.push_back(roomy());
    parts.emplace_back();  // an empty part says nothing about room
    parts.push_back(roomy());
    StringList joined = StringList::Joined(parts);
    EXPECT_EQ(joined.RoomInFront(), 8U);
    parts.clear();
    parts.push_back(roomy());
    parts.push_back(StringList{"plain"});
    joined = StringList::Joined(parts);
    EXPECT_EQ(joined.RoomInFront(), 0U);
    // With no room to rely on, the prefixes need new storage, and both entries must still come out
    // right, the one that once had room included.
    joined.PrependEach([](int) { return std::size_t{2}; },
                       [](int, char* out) { out[0] = out[1] = '0'; });
    EXPECT_EQ(joined.Get(0), "00roomy");
    EXPECT_EQ(joined.Get(1), "00plain");
    StringList copied = roomy();
    // The copy reports no room although its source had 8 bytes, so code that relies on room must
    // ask the list it actually holds.
    copied = StringList(copied);
    EXPECT_EQ(copied.RoomInFront(), 0U);
}

}  // namespace
}  // namespace twinscope
