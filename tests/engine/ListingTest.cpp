/*
 * Checks the step that turns a raw listing into one where each remaining line begins with a number
 * and the text begins at a known column. PrepareListing works in place: it deletes blank lines,
 * reads the leading numbers, then either pads the existing numbers or puts sequence numbers in
 * front, and returns the text column counted from 1. NumberLines, PadLineNumbers and
 * RowOfOversizedNumber are also tested on their own. Most tests build a StringList from plain
 * strings, run one function and compare the texts left in the list.
 */
#include "engine/Listing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Text.h"

namespace twinscope {
namespace {

using Lines = std::vector<std::string>;

StringList ListOf(const Lines& lines) {
    StringList l;
    for (const auto& s : lines)
        l.Append(s);
    return l;
}

// Copies only the texts, so comparisons made through it say nothing about tags.
Lines LinesOf(const StringList& l) {
    Lines r;
    for (const auto& e : l.Entries())
        r.emplace_back(e.text);
    return r;
}

struct PrepareCase {
    const char* name;
    Lines in;
    Lines want;
    // Column from 1 at which the text starts in the prepared lines, or 0 when no line is left.
    int textColumn;
};

// Names the case in test listings (the default prints the struct's bytes,
// pointers included, which would make the test names differ between runs).
void PrintTo(const PrepareCase& c, std::ostream* os) {
    *os << c.name;
}

class PrepareListingTest : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareListingTest, PreparesInPlaceAndReturnsTextColumn) {
    const auto& c = GetParam();
    StringList l = ListOf(c.in);
    EXPECT_EQ(PrepareListing(l), c.textColumn);
    EXPECT_EQ(LinesOf(l), c.want);
}

// The column is the width of the number field plus the shortest measured separator plus 1: "10 A"
// gives 2 + 1 + 1 = 4. Existing numbers are kept only if every line has one and they rise
// strictly. Otherwise a sequence number and a blank go in front: "10 A", "5 B" gives 1 + 1 + 2 + 1
// + 1 = 6. Once a line without a number is met, the old digits add no width and are not padded, so
// "10 A", " B", "30 C" gives 1 + 1 + 1 + 1 = 4.
const PrepareCase kPrepareCases[] = {
    {"Empty", {}, {}, 0},
    {"AllBlank", {"", "  ", "\t"}, {}, 0},
    {"ControlBytesAreBlank", {"\x1A", "\x01\x02 \x7F"}, {"1 \x01\x02 \x7F"}, 3},
    {"VisibleCharKeepsItsBlanks", {" \t x \t"}, {"1  \t x \t"}, 6},
    {"BlankLineDeleted", {"10 A", "", "20 B"}, {"10 A", "20 B"}, 4},
    {"KeptNumbering", {"10 A", "20 B", "30 C"}, {"10 A", "20 B", "30 C"}, 4},
    {"KeptNumberingPadded", {"5 A", "10 B"}, {"05 A", "10 B"}, 4},
    {"FallingNumbersRenumbered", {"10 A", "5 B"}, {"1 10 A", "2 05 B"}, 6},
    {"EqualNumbersRenumbered", {"10 A", "10 B"}, {"1 10 A", "2 10 B"}, 6},
    {"Unnumbered", {"int a;", "int b;"}, {"1 int a;", "2 int b;"}, 3},
    {"ShortestSeparatorWins", {"10\tA", "20  B"}, {"10\tA", "20  B"}, 4},
    {"NoSeparator", {"10A", "20B"}, {"10A", "20B"}, 3},
    {"DigitsOnlyLine", {"10", "20 B"}, {"10", "20 B"}, 3},
    {"IndentationSkipped",
     {"    x = 1;", "    y = 2;", "z"},
     {"1     x = 1;", "2     y = 2;", "3 z"},
     7},
    {"UnnumberedLineAmongNumbered", {"10 A", " B", "30 C"}, {"1 10 A", "2  B", "3 30 C"}, 4},
    // Only the lines up to the first one without a digit are measured: the
    // empty separator of "40Z" would lower Smin to 0 if it were.
    {"MeasuringStopsAtFirstUnnumbered",
     {"10   A", "20  B", " C", "40Z"},
     {"1 10   A", "2 20  B", "3  C", "4 40Z"},
     4},
    {"LeadingZerosAreValues", {"007 A", "010 B"}, {"007 A", "010 B"}, 5},
    {"WidestDigitRunSetsField", {"1 A", "22 B", "333 C"}, {"001 A", "022 B", "333 C"}, 5},
    {"LargestValueKept", {"2147483646 A", "2147483647 B"}, {"2147483646 A", "2147483647 B"}, 12},
    {"HighBytesAreText", {"\xB2 A", "\xB3 B"}, {"1 \xB2 A", "2 \xB3 B"}, 3},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrepareListingTest, testing::ValuesIn(kPrepareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The field is as wide as the line count in digits. With no separator in the text "x", the column
// is that width plus 2, so 1000 lines give 4 + 2 = 6.
TEST(PrepareListingTest, SequenceNumbersWidenWithTheLineCount) {
    struct Case {
        int count;
        const char* first;
        const char* last;
        int textColumn;
    } cases[] = {
        {9, "1 x", "9 x", 3},
        {10, "01 x", "10 x", 4},
        {100, "001 x", "100 x", 5},
        {1000, "0001 x", "1000 x", 6},
    };
    for (const auto& c : cases) {
        StringList l = ListOf(Lines(static_cast<std::size_t>(c.count), "x"));
        EXPECT_EQ(PrepareListing(l), c.textColumn) << c.count;
        EXPECT_EQ(l.Get(0), c.first) << c.count;
        EXPECT_EQ(l.Get(c.count - 1), c.last) << c.count;
    }
}

// The deleted blank line takes its tag 8 with it. The numbers 10 and 5 fall, so the lines are also
// renumbered, and still tags 7 and 9 stay with their lines.
TEST(PrepareListingTest, TagsAreNeitherReadNorChanged) {
    StringList l;
    l.Append("10 A", 7);
    l.Append("", 8);
    l.Append("5 B", 9);
    PrepareListing(l);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetTag(0), 7);
    EXPECT_EQ(l.GetTag(1), 9);
}

// A leading number beyond 32 bits raises where its value is read; by then the
// blank lines are gone and nothing is padded or numbered.
TEST(PrepareListingTest, TooLargeLeadingNumberRaisesAndStops) {
    struct Case {
        const char* name;
        Lines in;
        Lines after;
    } cases[] = {
        {"FirstLine", {"12345678901 A", "", "2 B"}, {"12345678901 A", "2 B"}},
        {"LaterLine", {"1 A", "", "2147483648 B", "3 C"}, {"1 A", "2147483648 B", "3 C"}},
        {"AfterPaddingWouldApply", {"1 A", "99999999999 B"}, {"1 A", "99999999999 B"}},
    };
    for (const auto& c : cases) {
        StringList l = ListOf(c.in);
        // The exception is caught by hand because its message is checked too, and the listing is
        // inspected afterwards.
        try {
            PrepareListing(l);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find("is not a valid integer"), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(LinesOf(l), c.after) << c.name;
    }
}

// Reading stops at "B", whose empty separator sets the column to 1 + 1 + 0 + 1 = 3. The long
// number after it is treated as plain text.
TEST(PrepareListingTest, TooLargeNumberAfterFirstUnnumberedLineIsNeverRead) {
    StringList l = ListOf({"1 A", "B", "12345678901 C"});
    EXPECT_EQ(PrepareListing(l), 3);
    EXPECT_EQ(LinesOf(l), (Lines{"1 1 A", "2 B", "3 12345678901 C"}));
}

// The message must not quote all five million digits.
TEST(PrepareListingTest, LongRunOfDigitsNamesOnlyItsBeginningInTheError) {
    StringList l = ListOf({std::string(5'000'000, '9') + " A", "2 B"});
    try {
        PrepareListing(l);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u);
    }
}

TEST(PrepareListingTest, ManyBlankLinesAmongLongOnesStayFast) {
    // Deleting blank lines one by one from the front of a large listing would
    // shift the rest every time; this would take minutes done that way.
    StringList l;
    for (int i = 0; i < 200'000; ++i) {
        l.Append(i % 2 ? "" : "x");
    }
    // Half of the lines remain, so the field is 6 digits wide and the text starts after one blank,
    // at column 8.
    EXPECT_EQ(PrepareListing(l), 8);
    EXPECT_EQ(l.Count(), 100'000);
    EXPECT_EQ(l.Get(99'999), "100000 x");
}

TEST(PrepareListingTest, HugeZeroPaddedNumberCannotBlowUpTheListing) {
    // One valid number written with 50 million leading zeros: padding the
    // other 100 lines to its width would add 5 GB.
    StringList l;
    l.Append(std::string(50'000'000, '0') + "1 A");
    for (int i = 2; i <= 101; ++i)
        l.Append(std::to_string(i) + " B");
    EXPECT_THROW(PrepareListing(l), Error);
    EXPECT_EQ(l.Count(), 101);
    EXPECT_EQ(l.Get(1), "2 B");

    // A wide field among few lines is padded as usual.
    StringList small = ListOf({std::string(1000, '0') + "1 A", "2 B"});
    // The field is 1001 digits wide, and one separator blank puts the text at column 1003.
    EXPECT_EQ(PrepareListing(small), 1003);
    EXPECT_EQ(small.Get(1), std::string(1000, '0') + "2 B");
}

// The fixed seed makes a failing round repeatable. Only ConversionError is accepted; any other
// exception leaves the loop and fails the test.
TEST(PrepareListingTest, RandomBytesGiveAWellFormedListingOrTheConversionError) {
    std::mt19937 random(2024);
    // The literal is split before "ab" because a hex escape takes in all hex digits that follow
    // it, so \xFF would swallow both letters.
    const std::string alphabet = std::string(
        "0123456789  \t\x0B\x0C\x01\x1A\x7F\x80\xFF"
        "ab");
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int size = static_cast<int>(random() % 60);
        for (int i = 0; i < size; ++i) {
            bytes += random() % 6 == 0 ? '\n' : alphabet[random() % alphabet.size()];
        }
        StringList l;
        l.LoadFromBytes(bytes);
        // Counted before the call, since PrepareListing changes the list in place.
        int nonBlank = 0;
        for (const auto& e : l.Entries())
            nonBlank += IsBlankText(e.text) ? 0 : 1;
        int textColumn = 0;
        try {
            textColumn = PrepareListing(l);
        } catch (const ConversionError&) {
            // Blank lines are deleted before numbers are read, so the count holds even when a
            // number is too large.
            EXPECT_EQ(l.Count(), nonBlank);
            continue;
        }
        ASSERT_EQ(l.Count(), nonBlank) << testing::PrintToString(bytes);
        if (nonBlank == 0) {
            EXPECT_EQ(textColumn, 0);
            continue;
        }
        // The least column comes from a kept one-digit number with no separator, as in "1A": 1 + 0
        // + 1 = 2.
        EXPECT_GE(textColumn, 2) << testing::PrintToString(bytes);
        for (const auto& e : l.Entries()) {
            ASSERT_TRUE(IsDigit(static_cast<unsigned char>(e.text[0])))
                << testing::PrintToString(bytes);
        }
    }
}

// The returned column is the number width plus 2. An empty list still counts as one digit wide and
// gives 3.
TEST(NumberLinesTest, PrefixesPaddedSequenceNumbers) {
    StringList l = ListOf(Lines(12, "a"));
    EXPECT_EQ(NumberLines(l), 4);
    EXPECT_EQ(l.Get(0), "01 a");
    EXPECT_EQ(l.Get(11), "12 a");
    // Every carry, and pieces numbered on several threads.
    StringList many = ListOf(Lines(100000, "b"));
    EXPECT_EQ(NumberLines(many), 8);
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i + 1);
        ASSERT_EQ(many.Get(i), std::string(6 - n.size(), '0') + n + " b") << i;
    }
    StringList empty;
    EXPECT_EQ(NumberLines(empty), 3);
}

// A digit run longer than the width is left whole, not cut. A line without digits has a run of
// length 0 and gets the full three zeros, even when it is empty.
TEST(PadLineNumbersTest, PadsOnlyShorterDigitRuns) {
    StringList l = ListOf({"7 a", "123 b", "12345 c", "x", ""});
    PadLineNumbers(3, l);
    EXPECT_EQ(LinesOf(l), (Lines{"007 a", "123 b", "12345 c", "000x", "000"}));
}

// Rows count from 0, and -1 means that no number is too large. 2147483647 still fits in 32 bits
// with sign, so in the third case row 1 with 2147483648 is reported.
TEST(RowOfOversizedNumberTest, TheRowThatPreparationCannotRead) {
    struct Case {
        std::vector<std::string> lines;
        int row;
    } cases[] = {
        {{"1 a", "2 b"}, -1},
        {{"1 a", "12345678901 b", "3 c"}, 1},
        {{"2147483647 a", "2147483648 b"}, 1},
        {{"1 a", "b", "12345678901 c"}, -1},  // numbers are read up to the first row without one
        {{"0000000000000000000001 a"}, -1},   // leading zeros are no size
    };
    for (const auto& c : cases) {
        StringList listing;
        for (const auto& line : c.lines)
            listing.Append(line);
        EXPECT_EQ(RowOfOversizedNumber(listing), c.row) << c.lines.back();
    }
}

}  // namespace
}  // namespace twinscope
