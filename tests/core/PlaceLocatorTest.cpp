#include "core/PlaceLocator.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "core/ListingRows.h"
#include "engine/CommentRules.h"
#include "engine/Listing.h"

namespace twinscope {
namespace {

TEST(PlaceLocator, RowOfFindsTheRowWhoseLeadingNumberHasTheValue) {
    // Kept numbering (padded, uneven steps), digits-only and glued text, and
    // sequence numbering in front of older numbers: the leading digits count.
    const StringList kept{"0010 A", "0020", "0035B", "0100 D"};
    const StringList sequenced{"1 10 A", "2 05 B", "3 30 C"};
    const StringList huge{"1 a", "2 b", "99999999999999999999999999 c"};
    const StringList empty;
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
        {&huge, 2, 1},
        {&huge, 1, 0},
        {&huge, -5, std::nullopt},
        {&huge, 3, std::nullopt},  // reads the huge row, which does not wrap around
        {&empty, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceLocator(c.listing, nullptr).RowOf(c.lineNo), c.row) << c.lineNo;
    }
    EXPECT_EQ(PlaceLocator(nullptr, nullptr).RowOf(1), std::nullopt);
}

TEST(PlaceLocator, RowOfAnswersAlikeWhateverTheHint) {
    // A prepared listing numbered 2, 4, 6, ...; the translated lines are
    // every other row, and the hints are right, wrong, unknown or out of
    // range. Every number and every gap between them is tried.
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
    const PlaceLocator locator(&listing, nullptr, nullptr, &entryRows);
    const int entries = static_cast<int>(entryRows.size());
    for (long long v = -1; v <= 605; ++v) {
        const std::optional<int> want = v > 0 && v % 2 == 0 && v <= 600
                                            ? std::optional<int>(static_cast<int>(v / 2 - 1))
                                            : std::nullopt;
        for (const int entry : {-1, 0, 3, 5, static_cast<int>(v / 4), entries - 1, entries}) {
            ASSERT_EQ(locator.RowOf(v, entry), want) << v << " from entry " << entry;
        }
    }
}

TEST(PlaceLocator, HeaderRowsAtTheEndsOfACopyBelongToNoFile) {
    // Header of file 0, its lines 1 and 3, header of file 1, its line 2.
    const std::vector<RowOrigin> rows = {{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 2}};
    const PlaceLocator locator(nullptr, &rows);
    struct Case {
        int first;
        int last;
        std::optional<CopyPlace> place;
    };
    const Case cases[] = {
        {1, 2, CopyPlace{0, 1, 0, 3}}, {0, 2, CopyPlace{0, 1, 0, 3}},  // from the header on
        {1, 3, CopyPlace{0, 1, 0, 3}},                                 // up to the next header
        {2, 4, CopyPlace{0, 3, 1, 2}},                                 // across a header
        {0, 0, CopyPlace{0, 0, 0, 0}},                                 // the header alone
        {4, 5, std::nullopt},          {-1, 1, std::nullopt},         {2, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locator.PlaceOfRows(c.first, c.last), c.place) << c.first << ".." << c.last;
    }
    EXPECT_EQ(PlaceLocator(nullptr, nullptr).PlaceOfRows(1, 2), std::nullopt);
}

TEST(PlaceLocator, FileOfARowIsThatOfTheLastHeaderBeforeIt) {
    // Files 0 and 2 contribute lines, file 1 none: it has no rows and is
    // never named. A header row belongs to the file before it, the first
    // header to none.
    const std::vector<RowOrigin> rows = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 4}};
    const PlaceLocator locator(nullptr, &rows);
    const int want[] = {-1, 0, 0, 0, 2};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(locator.FileOfRow(row), want[row]) << row;
    EXPECT_EQ(locator.FileOfRow(-1), -1);
    EXPECT_EQ(locator.FileOfRow(5), -1);
    // A listing without headers: every row is its file's own.
    const std::vector<RowOrigin> single = {{0, 1}, {0, 3}};
    EXPECT_EQ(PlaceLocator(nullptr, &single).FileOfRow(0), 0);
}

TEST(PlaceLocator, APlaceKeptToItsFirstFile) {
    const struct {
        CopyPlace place;
        CopyPlace part;
    } cases[] = {
        {{2, 5, 2, 9}, {2, 5, 2, 9}},
        {{2, 5, 3, 1}, {2, 5, 2, 5}},  // runs on into the next file
        {{2, 0, 2, 0}, {2, 1, 2, 1}},  // a header alone
        {{2, 7, 2, 3}, {2, 7, 2, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.place.InFirstFile(), c.part) << c.place.firstLine << ".." << c.place.lastLine;
}

// A joined listing of a few files of random lines, some of them comments
// (which translate to nothing) and some blank (which the join drops), run
// through preparation and translation as a run does.
struct RandomRun {
    JoinedListing joined;
    StringList block{"/* */"};
    StringList appended{"//"};
    DupDetector detector{2, false, CommentRules::Make(&block, &appended, nullptr)};

    explicit RandomRun(unsigned seed) {
        std::mt19937 random(seed);
        const char* const kinds[] = {"x = 1;", "y = 2;", "// note", "", "z = 3;", "/* a */"};
        const int files = 1 + static_cast<int>(random() % 4);
        std::vector<std::string> names;
        ContentOverlay overlay;
        for (int f = 0; f < files; ++f) {
            std::string text;
            const int lines = static_cast<int>(random() % 12);  // some files have none
            for (int k = 0; k < lines; ++k)
                text += std::string(kinds[random() % 6]) + "\n";
            names.push_back("f" + std::to_string(f) + ".c");
            overlay[names.back()] = text;
        }
        joined = JoinFiles(names, false, {}, 1, &overlay);
        detector.BuildTranList(PrepareListing(joined.lines), joined.lines);
    }
};

// The row whose number is lineNo, by a walk over every row.
std::optional<int> ScanForRow(const StringList& listing, long long lineNo) {
    for (int row = 0; row < listing.Count(); ++row) {
        if (LeadingNumberOf(listing.Get(row)) == lineNo)
            return row;
    }
    return std::nullopt;
}

// The file of the last header row before row, by the header rows that the
// file list names.
int ScanForFile(const StringList& fileList, int row) {
    int file = -1;
    for (int k = 0; k < fileList.Count(); ++k) {
        const int header = fileList.GetTag(k);
        if (header != kNoHeaderRow && header < row)
            file = k;
    }
    return file;
}

TEST(PlaceLocator, AnswersAsTheDetectorAndPlainScansOnRandomListings) {
    int runsChecked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const RandomRun run(seed);
        const DupDetector& d = run.detector;
        const StringList& listing = run.joined.lines;
        if (!d.HasLines())
            continue;
        ++runsChecked;
        const PlaceLocator locator(&listing, &run.joined.rows, &d);
        const MatchLineWriter fields(d);
        const int count = d.LineCount;
        std::vector<int> entryRows;
        for (int k = 0; k < count; ++k) {
            const auto row = ScanForRow(listing, LeadingNumberOf(d.TranList.Get(k)));
            ASSERT_TRUE(row.has_value()) << "seed " << seed << " entry " << k;
            entryRows.push_back(*row);
        }
        EXPECT_EQ(TranListRows(d, listing), entryRows) << "seed " << seed;
        const long long highest = LeadingNumberOf(listing.Get(listing.Count() - 1));
        for (long long v = -1; v <= highest + 1; ++v)
            ASSERT_EQ(locator.RowOf(v), ScanForRow(listing, v)) << "seed " << seed << " " << v;
        for (int row = 0; row < listing.Count(); ++row) {
            ASSERT_EQ(locator.FileOfRow(row), ScanForFile(run.joined.fileList, row))
                << "seed " << seed << " row " << row;
        }
        for (int entry = 0; entry < count; ++entry) {
            const std::string_view field = fields.Field(entry);
            const long long start = LeadingNumberOf(field);
            for (const int length : {0, 1, 2, 3, count - 1, count, count + 1}) {
                const std::string end = d.RunEndLineNo(length, field);
                const long long want = end.empty() ? -1 : LeadingNumberOf(end);
                for (const int hint : {entry, -1, count - 1 - entry}) {
                    ASSERT_EQ(locator.RunEnd(length, start, hint), want)
                        << "seed " << seed << " entry " << entry << " length " << length << " hint "
                        << hint;
                }
                if (length < 1 || entry + length > count)
                    continue;
                // The place of the run by its entries' rows is the one its
                // match-line field names.
                const CopyPlace place = locator.PlaceOfRun(entry, length);
                EXPECT_EQ(place,
                          locator
                              .PlaceOfRows(entryRows[static_cast<std::size_t>(entry)],
                                           entryRows[static_cast<std::size_t>(entry + length - 1)])
                              .value());
                const PlaceLocator::NamedCopy named = locator.NamedBy(fields, length, entry);
                EXPECT_EQ(named.first, start);
                EXPECT_EQ(named.last, want);
                EXPECT_EQ(named.place, place) << "seed " << seed << " entry " << entry;
            }
        }
    }
    EXPECT_GT(runsChecked, 200);
}

TEST(PlaceLocator, ALongJoinedListingGivesTheSameRowsOnAnyNumberOfThreads) {
    // Files of tens of thousands of lines: the join and the reading of the
    // numbers are split into many pieces.
    std::mt19937 random(11);
    const char* const kinds[] = {"x = 1;", "// note", "", "y = 2; /* a */", "/* b */"};
    std::vector<std::string> names;
    ContentOverlay overlay;
    for (int f = 0; f < 6; ++f) {
        std::string text;
        const int lines = f == 2 ? 0 : 20000 + static_cast<int>(random() % 20000);
        for (int k = 0; k < lines; ++k)
            text += std::string(kinds[random() % 5]) + "\n";
        names.push_back("f" + std::to_string(f) + ".c");
        overlay[names.back()] = text;
    }
    JoinedListing joined = JoinFiles(names, false, {}, 1, &overlay);
    const JoinedListing threaded = JoinFiles(names, false, {}, 6, &overlay);
    EXPECT_EQ(threaded.lines, joined.lines);
    EXPECT_EQ(threaded.rows, joined.rows);
    EXPECT_EQ(threaded.fileList, joined.fileList);
    StringList block{"/* */"};
    StringList appended{"//"};
    DupDetector d{2, false, CommentRules::Make(&block, &appended, nullptr)};
    d.Jobs = 6;
    d.BuildTranList(PrepareListing(joined.lines), joined.lines);
    ASSERT_GT(d.LineCount, 50000);
    std::map<long long, int> rowOfNumber;
    for (int row = 0; row < joined.lines.Count(); ++row)
        rowOfNumber[LeadingNumberOf(joined.lines.Get(row))] = row;
    std::vector<int> want;
    for (int k = 0; k < d.LineCount; ++k)
        want.push_back(rowOfNumber.at(LeadingNumberOf(d.TranList.Get(k))));
    for (const int jobs : {1, 3, 6})
        EXPECT_EQ(TranListRows(d, joined.lines, jobs), want) << jobs << " jobs";
}

}  // namespace
}  // namespace twinscope
