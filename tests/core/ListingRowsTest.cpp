#include "core/ListingRows.h"

#include <gtest/gtest.h>

#include <optional>

namespace twinscope {
namespace {

TEST(RowOfLineNumber, FindsTheRowWhoseLeadingNumberHasTheValue) {
    // Kept numbering (padded, uneven steps), digits-only and glued text, and
    // sequence numbering in front of older numbers: the leading digits count.
    const StringList kept{"0010 A", "0020", "0035B", "0100 D"};
    const StringList sequenced{"1 10 A", "2 05 B", "3 30 C"};
    struct Case {
        const StringList* listing;
        long long lineNo;
        std::optional<int> row;
    } cases[] = {
        {&kept, 10, 0},
        {&kept, 20, 1},
        {&kept, 35, 2},
        {&kept, 100, 3},
        {&kept, 15, std::nullopt},
        {&kept, 5, std::nullopt},
        {&kept, 101, std::nullopt},
        {&kept, 0, std::nullopt},
        {&sequenced, 1, 0},
        {&sequenced, 3, 2},
        {&sequenced, 10, std::nullopt},
        {&sequenced, 30, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowOfLineNumber(*c.listing, c.lineNo), c.row) << c.lineNo;
    }
    EXPECT_EQ(RowOfLineNumber(StringList{}, 1), std::nullopt);
}

TEST(RowOfLineNumber, EveryRowOfALongListingIsFound) {
    // Numbers 3, 6, 9, ... so that the step formula and the lookup agree
    // only by accident; every number and every gap between them is tried.
    StringList listing;
    for (int i = 1; i <= 1000; ++i)
        listing.Append(std::to_string(i * 3) + " x");
    for (int v = 0; v <= 3003; ++v) {
        const auto row = RowOfLineNumber(listing, v);
        if (v > 0 && v % 3 == 0 && v <= 3000) {
            EXPECT_EQ(row, v / 3 - 1) << v;
        } else {
            EXPECT_EQ(row, std::nullopt) << v;
        }
    }
}

TEST(RowOfLineNumber, HugeDigitRunsDoNotWrapAround) {
    const StringList listing{"1 a", "2 b", "99999999999999999999999999 c"};
    EXPECT_EQ(RowOfLineNumber(listing, 2), 1);
    EXPECT_EQ(RowOfLineNumber(listing, 1), 0);
    EXPECT_EQ(RowOfLineNumber(listing, -5), std::nullopt);
    EXPECT_EQ(RowOfLineNumber(listing, 3), std::nullopt);  // reads the huge row
    EXPECT_EQ(LeadingNumberOf("99999999999999999999999999 c"),
              LeadingNumberOf("9999999999999999999"));
    EXPECT_GT(LeadingNumberOf("99999999999999999999999999 c"), 2147483647LL);
    EXPECT_EQ(LeadingNumberOf("0042x"), 42);
    EXPECT_EQ(LeadingNumberOf(" 42"), -1);
    EXPECT_EQ(LeadingNumberOf(""), -1);
    // Runs of leading zeros of every length around the eight passed at once.
    for (std::size_t zeros = 1; zeros <= 25; ++zeros) {
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0')), 0) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "7 x"), 7) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "x1"), 0) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "1234567890123"), 1234567890123)
            << zeros;
    }
    EXPECT_EQ(LeadingNumberOf(std::string(1000000, '0') + "5 a"), 5);
}

StringList FileListOf(std::initializer_list<std::pair<const char*, int>> entries) {
    StringList list;
    for (const auto& [name, tag] : entries)
        list.Append(name, tag);
    return list;
}

TEST(ListingRowIndex, AnswersAsRowOfLineNumber) {
    // Prepared listings, and lists that no preparation gives (falling numbers,
    // rows without digits), where both must still probe alike.
    StringList long1000;
    for (int i = 1; i <= 1000; ++i)
        long1000.Append(std::to_string(i * 3) + " x");
    const std::vector<StringList> listings{
        {},
        {"0010 A", "0020", "0035B", "0100 D"},
        {"1 10 A", "2 05 B", "3 30 C"},
        {"1 a", "2 b", "99999999999999999999999999 c"},
        {"5 a", "x", "3 c", "", "9 d", "7 e"},
        long1000,
    };
    for (const auto& listing : listings) {
        const ListingRowIndex index(listing);
        for (long long v = -2; v <= 3005; ++v) {
            ASSERT_EQ(index.RowOf(v), RowOfLineNumber(listing, v))
                << v << " in a listing of " << listing.Count();
        }
    }
}

TEST(EntryRowIndex, AnswersAsRowOfLineNumberWhateverTheHint) {
    // A prepared listing numbered with gaps; the translated lines are every
    // other row, and the hints are right, wrong, unknown or out of range.
    StringList listing;
    for (int i = 1; i <= 300; ++i) {
        const std::string number = std::to_string(i * 2);
        listing.Append(std::string(4 - number.size(), '0') + number + " x");
    }
    std::vector<int> entryRows;
    for (int row = 0; row < listing.Count(); row += 2)
        entryRows.push_back(row);
    entryRows[3] = 7;   // the row of another entry's line
    entryRows[5] = -1;  // no row found for the entry
    const EntryRowIndex index(listing, entryRows);
    const int entries = static_cast<int>(entryRows.size());
    for (long long v = -1; v <= 605; ++v) {
        for (const int entry : {-1, 0, 3, 5, static_cast<int>(v / 4), entries - 1, entries}) {
            ASSERT_EQ(index.RowOf(v, entry), RowOfLineNumber(listing, v))
                << v << " from entry " << entry;
        }
    }
}

TEST(FileOfRow, NamesTheFileOfTheLastHeaderBeforeTheRow) {
    const StringList twoFiles = FileListOf({{"a.c", 0}, {"b.c", 40}});
    // A row on a header line belongs to the file before it; a row on the
    // first header line to no file.
    EXPECT_EQ(FileOfRow(twoFiles, 1), "a.c");
    EXPECT_EQ(FileOfRow(twoFiles, 39), "a.c");
    EXPECT_EQ(FileOfRow(twoFiles, 40), "a.c");
    EXPECT_EQ(FileOfRow(twoFiles, 41), "b.c");
    EXPECT_EQ(FileOfRow(twoFiles, 500), "b.c");
    EXPECT_EQ(FileOfRow(twoFiles, 0), "");

    // Files without lines carry no header row and are never named.
    const StringList withEmpty =
        FileListOf({{"none.c", kNoHeaderRow}, {"a.c", 0}, {"e.c", kNoHeaderRow}, {"b.c", 3}});
    for (int row = 0; row < 8; ++row) {
        const std::string expected = row == 0 ? "" : row <= 3 ? "a.c" : "b.c";
        EXPECT_EQ(FileOfRow(withEmpty, row), expected) << row;
    }
    EXPECT_EQ(FileOfRow(StringList{}, 5), "");
}

TEST(FileRowIndex, AnswersAsFileOfRowForEveryRow) {
    // Joined listings give header rows in increasing order; the index must
    // answer as the walk does for any tags, in whatever order they stand.
    const std::vector<StringList> lists{
        FileListOf({}),
        FileListOf({{"a.c", 0}, {"b.c", 40}}),
        FileListOf({{"none.c", kNoHeaderRow}, {"a.c", 0}, {"e.c", kNoHeaderRow}, {"b.c", 3}}),
        FileListOf({{"", 0}, {"x", 1}, {"y", 2}, {"z", 9}}),
        FileListOf({{"late.c", 6}, {"early.c", 2}, {"mid.c", 4}, {"last.c", 8}}),
        FileListOf({{"e1", kNoHeaderRow}, {"e2", kNoHeaderRow}}),
    };
    for (const auto& list : lists) {
        const FileRowIndex index(list);
        for (int row = -2; row < 14; ++row) {
            EXPECT_EQ(index.FileOf(row), FileOfRow(list, row))
                << "row " << row << " of a list of " << list.Count();
        }
    }
}

TEST(LineNumberValueTest, DigitsOfAMatchLineField) {
    const struct {
        std::string field;
        std::optional<long long> value;
    } cases[] = {
        {"12", 12},
        {"0012", 12},
        {std::string(30, '0') + "5", 5},  // a padded listing's width is no size
        {"2147483647", 2147483647LL},
        {"2147483648", std::nullopt},  // no row carries it
        {"", std::nullopt},            // RunEndLineNo's "none"
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineNumberValue(c.field), c.value) << c.field;
}

}  // namespace
}  // namespace twinscope
