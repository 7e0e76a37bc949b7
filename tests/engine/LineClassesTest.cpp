#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/internal/LineClasses.h"

namespace twinscope {
namespace {

// A detector holding the given entries as its translated list, compared from
// column textStart, with its classes built.
DupDetector Classed(const std::vector<std::string>& entries, int textStart) {
    DupDetector d(5, false, nullptr);
    for (const auto& e : entries)
        d.TranList.Append(e);
    d.LineCount = d.TranList.Count();
    d.TextStart = textStart;
    d.BuildLineClasses();
    return d;
}

// The classes as first built: a tagged copy of the list, sorted with
// CompareTranText, numbered along the sorted order.
std::vector<int> ClassesThroughWorkingList(const DupDetector& d) {
    StringList working;
    for (int k = 0; k < d.TranList.Count(); ++k)
        working.Append(d.TranList.Get(k), k);
    const int textStart = d.TextStart;
    working.Sort([textStart](const StringList& l, int a, int b) {
        return CompareTranText(l, a, b, textStart);
    });
    std::vector<int> classes(static_cast<std::size_t>(working.Count()));
    int running = 0;
    for (int p = 0; p < working.Count(); ++p) {
        if (p > 0 && !d.SameTranText(working.Get(p), working.Get(p - 1)))
            ++running;
        classes[static_cast<std::size_t>(working.GetTag(p))] = running;
    }
    return classes;
}

TEST(BuildLineClasses, NumbersClassesInByteOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::vector<int> classes;
    };
    const Case cases[] = {
        {"one line", {"1 x"}, {0}},
        {"all the same", {"1 a", "2 a", "3 a"}, {0, 0, 0}},
        {"all different", {"1 b", "2 a", "3 c"}, {1, 0, 2}},
        {"only the numbers differ", {"10 x = 1;", "20 x = 1;", "30 y"}, {0, 0, 1}},
        {"case matters", {"1 abc", "2 ABC"}, {1, 0}},
        {"a prefix orders first", {"1 abc", "2 ab"}, {1, 0}},
        {"bytes from 0x80 up order last", {"1 \xe9t\xe9", "2 z", "3 \x7f"}, {2, 0, 1}},
        {"shorter than TextStart is empty", {"1 b", "2", "3", "4 a"}, {2, 0, 0, 1}},
        {"a NUL byte orders first", {std::string("1 a\0b", 5), "2 a", "3 a\x01"}, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DupDetector d = Classed(c.entries, 3);
        EXPECT_EQ(d.LineClass, c.classes);
    }
}

TEST(BuildLineClasses, TextStartDecidesWhatIsCompared) {
    // A head of two words in code mode: the older number stays in the entry
    // and, lying at TextStart, takes part in the comparison.
    const DupDetector d = Classed({"1 10 MOVE A", "2 10 MOVE A", "3 30 MOVE A"}, 3);
    EXPECT_EQ(d.LineClass, (std::vector<int>{0, 0, 1}));
    const DupDetector e = Classed({"1 10 MOVE A", "2 10 MOVE A", "3 30 MOVE A"}, 6);
    EXPECT_EQ(e.LineClass, (std::vector<int>{0, 0, 0}));
}

TEST(CompareTranText, OrdersBytesAsUnsignedAndAgreesWithSameTranText) {
    DupDetector d(5, false, nullptr);
    d.TextStart = 3;
    const std::vector<std::string> texts{"1 a",    "2 a",   "3 ab",  "4 B", "5 \xe9",
                                         "6 \x80", "7",     "8 ",    "9 z", "1 a\xff",
                                         "2 \x01", "3 ab ", "4 abc", "5 A"};
    StringList list;
    for (const auto& t : texts)
        list.Append(t);
    for (int i = 0; i < list.Count(); ++i) {
        for (int j = 0; j < list.Count(); ++j) {
            const int c = CompareTranText(list, i, j, 3);
            EXPECT_EQ(c == 0, d.SameTranText(list.Get(i), list.Get(j))) << i << " " << j;
            EXPECT_EQ(c<0, CompareTranText(list, j, i, 3)> 0) << i << " " << j;
        }
    }
    EXPECT_LT(CompareTranText(list, 8, 4, 3), 0);   // z before 0xE9
    EXPECT_LT(CompareTranText(list, 5, 4, 3), 0);   // 0x80 before 0xE9
    EXPECT_LT(CompareTranText(list, 13, 0, 3), 0);  // A before a
    EXPECT_LT(CompareTranText(list, 6, 10, 3), 0);  // empty before 0x01
    EXPECT_EQ(CompareTranText(list, 6, 7, 3), 0);   // both empty
    EXPECT_EQ(CompareTranText(list, 0, 1, 3), 0);
    EXPECT_LT(CompareTranText(list, 0, 1, 1), 0);  // from column 1 the numbers count
}

TEST(BuildLineClasses, SameAsSortingATaggedWorkingList) {
    std::mt19937 rng(42);
    const std::vector<std::string> words{"a", "b", "ab", "A", "\xe9", "", " ", "a b", "\x01"};
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> entries;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            std::string e = std::to_string(1 + rng() % 9) + " " + words[rng() % words.size()];
            if (rng() % 3 == 0)
                e += words[rng() % words.size()];
            entries.push_back(e);
        }
        const DupDetector d = Classed(entries, 3);
        ASSERT_EQ(*d.LineClass, ClassesThroughWorkingList(d)) << "round " << round;
    }
}

// Hashes that put every text in one of a few buckets, so that the table has to
// tell different texts with equal hashes apart by their bytes.
std::uint64_t OneBitHash(std::string_view text) {
    return text.size() % 2;
}
std::uint64_t LengthInTopBits(std::string_view text) {
    return static_cast<std::uint64_t>(text.size()) << 58;
}
std::uint64_t ThreeBitHash(std::string_view text) {
    return text.empty() ? 0 : static_cast<unsigned char>(text.back()) % 8;
}

TEST(ClassTexts, SameAsAnOrderedMapWhateverTheHash) {
    // Long shared prefixes and groups of dozens of texts make the sort take
    // several 8-byte passes; NUL and 0xFF bytes test the padding and the
    // unsigned order.
    std::mt19937 rng(7);
    const std::string pieces[] = {"a",    "b",        std::string(1, '\0'),
                                  "\xff", "#define ", "0123456789abcdef"};
    std::vector<std::string> owned;
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const int parts = static_cast<int>(rng() % 7);
        for (int k = 0; k < parts; ++k)
            t += pieces[rng() % std::size(pieces)];
        owned.push_back(t);
    }
    const std::vector<std::string_view> texts(owned.begin(), owned.end());
    std::map<std::string, int> byText;
    for (const auto& t : owned)
        byText.emplace(t, 0);
    int next = 0;
    for (auto& [text, cls] : byText)
        cls = next++;
    std::vector<int> expected;
    for (const auto& t : owned)
        expected.push_back(byText.at(t));

    struct Case {
        const char* name;
        TextHash hash;
        std::size_t budget;
    };
    const Case cases[] = {
        {"standard hash", &StandardTextHash, DefaultProbeBudget(texts.size())},
        {"one bit", &OneBitHash, SIZE_MAX},
        {"three bits", &ThreeBitHash, SIZE_MAX},
        {"budget spent: sorting every text", &OneBitHash, DefaultProbeBudget(texts.size())},
        {"no budget at all", &StandardTextHash, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassTexts(texts, c.hash, c.budget, HardwareJobs()), expected);
    }
    EXPECT_TRUE(ClassTexts({}, &StandardTextHash, 0, HardwareJobs()).empty());
}

TEST(ClassTexts, ManyDistinctTextsSortedOnSeveralThreads) {
    // Enough distinct texts for the sort to bucket them by their first two
    // bytes and sort the buckets in parallel; empty and one-byte texts and
    // bytes from 0x80 up test the order of the buckets.
    std::mt19937 rng(11);
    std::vector<std::string> owned;
    for (int i = 0; i < 150000; ++i) {
        std::string t;
        const int bytes = static_cast<int>(rng() % 12);
        for (int k = 0; k < bytes; ++k)
            t += static_cast<char>("a#\x80\xff\0 "[rng() % 6]);
        owned.push_back(t + (rng() % 2 ? std::to_string(rng() % 100) : ""));
    }
    const std::vector<std::string_view> texts(owned.begin(), owned.end());
    std::map<std::string, int> byText;
    for (const auto& t : owned)
        byText.emplace(t, 0);
    ASSERT_GT(byText.size(), 70000u);
    int next = 0;
    for (auto& [text, cls] : byText)
        cls = next++;
    std::vector<int> expected;
    for (const auto& t : owned)
        expected.push_back(byText.at(t));
    for (const int jobs : {1, 8}) {
        EXPECT_EQ(ClassTexts(texts, &StandardTextHash, DefaultProbeBudget(texts.size()), jobs),
                  expected)
            << jobs;
        EXPECT_EQ(ClassTexts(texts, &StandardTextHash, 0, jobs), expected)
            << jobs << ", sorting all";
        // Spread over the shards of the hashes by the length of the text,
        // every text of one length in one run of slots: the shards together
        // spend the budget.
        EXPECT_EQ(ClassTexts(texts, &LengthInTopBits, DefaultProbeBudget(texts.size()), jobs),
                  expected)
            << jobs << ", budget spent";
    }
}

TEST(SortByBytes, OrdersTextsThatShareTheirFirstBytesOnAnyNumberOfThreads) {
    // Code lines mostly begin with the same blanks; the many-text sort must
    // not depend on the first bytes to spread its work, and texts equal to
    // each other or prefixes of each other keep the byte order.
    std::mt19937 rng(5);
    struct Case {
        const char* name;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases(3);
    cases[0].name = "one indent, distinct tails";
    cases[1].name = "few texts, each many times";
    cases[2].name = "prefixes of one another";
    for (int i = 0; i < 100000; ++i) {
        cases[0].texts.push_back("        x" + std::to_string(rng() % 1000000) + ";");
        cases[1].texts.push_back("    return " + std::to_string(rng() % 40) + ";");
        cases[2].texts.push_back(std::string(1 + rng() % 300, ' ') + (rng() % 2 ? "}" : "\xff"));
    }
    for (const Case& c : cases) {
        const std::vector<std::string_view> texts(c.texts.begin(), c.texts.end());
        std::vector<std::string_view> expected = texts;
        std::sort(expected.begin(), expected.end());
        for (const int jobs : {1, 3, 16}) {
            std::vector<int> ids(texts.size());
            for (std::size_t k = 0; k < ids.size(); ++k)
                ids[k] = static_cast<int>(k);
            SortByBytes(texts, ids, jobs);
            std::vector<std::string_view> got;
            for (const int id : ids)
                got.push_back(texts[static_cast<std::size_t>(id)]);
            EXPECT_EQ(got, expected) << c.name << " on " << jobs;
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << c.name;
        }
    }
}

TEST(BuildLineClasses, MillionLines) {
    DupDetector d(5, false, nullptr);
    constexpr int kLines = 1000000;
    d.TranList.Reserve(kLines);
    std::mt19937 rng(1);
    for (int i = 0; i < kLines; ++i)
        d.TranList.Append(std::to_string(1000000 + i) + " x = " + std::to_string(rng() % 5000) +
                          ";");
    d.LineCount = kLines;
    d.TextStart = 9;
    d.BuildLineClasses();
    ASSERT_TRUE(d.LineClass.has_value());

    std::map<std::string, int> byText;
    for (const auto& e : d.TranList.Entries())
        byText.emplace(e.text.substr(8), 0);
    int next = 0;
    for (auto& [text, cls] : byText)
        cls = next++;
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ((*d.LineClass)[static_cast<std::size_t>(i)],
                  byText.at(std::string(d.TranList.Get(i).substr(8))))
            << i;
    }
}

}  // namespace
}  // namespace twinscope
