#include "StringList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Errors.h"

namespace twinscope {
namespace {

std::vector<std::string> Texts(const StringList& l) {
    std::vector<std::string> r;
    for (const auto& e : l.Entries()) r.push_back(e.text);
    return r;
}

TEST(StringListLoadTest, LineEndRules) {
    using V = std::vector<std::string>;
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
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot open /nonexistent/file.txt: No such file or directory");
    }
    try {
        l.LoadFromFile("/tmp");
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot open /tmp: Is a directory");
    }
}

TEST(StringListLoadTest, LoadsFileReplacingContent) {
    auto path = std::filesystem::temp_directory_path() / ("sl_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << "one\r\ntwo\n";
    StringList l{"old"};
    l.LoadFromFile(path.string());
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"one", "two"}));
    std::filesystem::remove(path);
}

TEST(StringListTest, EditingTagsAndText) {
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
    EXPECT_EQ(l.Text(), "B\r\nc\r\n");
    StringList m{"x"};
    m.AppendAll(l);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_THROW(m.Get(3), IndexError);
    EXPECT_THROW(m.Get(-1), IndexError);
    EXPECT_THROW(StringList().Delete(0), IndexError);
}

TEST(StringListTest, SortMovesTagsWithEntries) {
    StringList l;
    l.Append("b", 0);
    l.Append("a", 1);
    l.Append("c", 2);
    l.Sort([](const StringList& list, int i, int j) {
        return list.Get(i).compare(list.Get(j));
    });
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.GetTag(0), 1);
    EXPECT_EQ(l.GetTag(1), 0);
}

}  // namespace
}  // namespace twinscope
