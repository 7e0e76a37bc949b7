#include "core/IgnoreMarkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace twinscope {
namespace {

// The rule written the plain way: each marker looked for in each row.
std::vector<bool> PlainIgnoredRows(const StringList& listing, const std::vector<RowOrigin>& rows,
                                   std::vector<IgnoreMarkerNote>& notes) {
    std::vector<bool> ignored(static_cast<std::size_t>(listing.Count()), false);
    int depth = 0;
    int openedAt = -1;
    for (int row = 0; row < listing.Count(); ++row) {
        if (!rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0) {
            if (depth > 0)
                notes.push_back({false, openedAt});
            depth = 0;
        }
        const std::string_view line = listing.Get(row);
        if (line.find(kIgnoreStart) != std::string_view::npos && depth++ == 0)
            openedAt = row;
        if (depth > 0)
            ignored[static_cast<std::size_t>(row)] = true;
        if (line.find(kIgnoreEnd) != std::string_view::npos) {
            if (depth > 0)
                --depth;
            else
                notes.push_back({true, row});
        }
    }
    if (depth > 0)
        notes.push_back({false, openedAt});
    return ignored;
}

TEST(IgnoredRows, MarkersAreFoundWhereverTheyStandInALine) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<bool> ignored;
        std::size_t notes;
    } cases[] = {
        // The words both markers begin with, alone or repeated, start nothing.
        {{"// twinscope:ignore-", "x", "twinscope:ignore-twinscope:ignore-"}, {0, 0, 0}, 0},
        // Repeated words before a marker, a marker at the very end of a line.
        {{"twinscope:twinscope:ignore-start", "x", "y; // twinscope:ignore-end"}, {1, 1, 1}, 0},
        {{"twinscope:ignore-twinscope:ignore-start", "x", "twinscope:ignore-end"}, {1, 1, 1}, 0},
        // Both markers in one line: the line is in the region, which ends there.
        {{"a", "/* twinscope:ignore-start */ b /* twinscope:ignore-end */", "c"}, {0, 1, 0}, 0},
        // Read in order: a stray end (a note), then a start left open (a note).
        {{"twinscope:ignore-endtwinscope:ignore-start", "x"}, {1, 1}, 2},
        // A marker cut in two by a line end is no marker.
        {{"// twinscope:ignore-", "start", "x"}, {0, 0, 0}, 0},
        {{"// twinscope:ignore-sta", "rt x"}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        StringList listing;
        for (const std::string& line : c.lines)
            listing.Append(line);
        std::vector<IgnoreMarkerNote> notes;
        const std::vector<bool> ignored = IgnoredRows(listing, {}, notes, 4);
        EXPECT_EQ(ignored, c.ignored) << c.lines[0];
        EXPECT_EQ(notes.size(), c.notes) << c.lines[0];
    }
}

TEST(IgnoredRows, ALongListingOfManyFilesGivesThePlainRuleOnAnyNumberOfThreads) {
    // Far more rows than one piece of the search, so that regions and files
    // cross the pieces' bounds.
    std::mt19937 random(7);
    const char* const kinds[] = {"x = 1;",
                                 "// twinscope:ignore-start",
                                 "/* twinscope:ignore-end */",
                                 "twinscope:ignore-",
                                 "y = twinscope; // ignore-start",
                                 "a // twinscope:ignore-start b // twinscope:ignore-end"};
    StringList listing;
    std::vector<RowOrigin> rows;
    int file = -1;
    for (int row = 0; row < 100000; ++row) {
        if (row == 0 || random() % 5000 == 0) {
            listing.Append("0 f" + std::to_string(++file) + ".c");
            rows.push_back({file, 0});
            continue;
        }
        const unsigned pick = random() % 100;
        const char* kind = pick < 90 ? kinds[0] : kinds[1 + pick % 5];
        listing.Append(kind);
        rows.push_back({file, row});
    }
    std::vector<IgnoreMarkerNote> plainNotes;
    const std::vector<bool> plain = PlainIgnoredRows(listing, rows, plainNotes);
    ASSERT_GT(std::count(plain.begin(), plain.end(), true), 1000);
    ASSERT_GT(plainNotes.size(), 10u);
    for (const int jobs : {1, 3, 8}) {
        std::vector<IgnoreMarkerNote> notes;
        EXPECT_EQ(IgnoredRows(listing, rows, notes, jobs), plain) << jobs << " jobs";
        ASSERT_EQ(notes.size(), plainNotes.size()) << jobs << " jobs";
        for (std::size_t k = 0; k < notes.size(); ++k) {
            EXPECT_EQ(notes[k].unmatchedEnd, plainNotes[k].unmatchedEnd);
            EXPECT_EQ(notes[k].row, plainNotes[k].row);
        }
    }
}

}  // namespace
}  // namespace twinscope
