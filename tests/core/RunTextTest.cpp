/*
 * Checks the text helpers around a run: the line step worked out from a listing's first two lines,
 * and the wording of the time and status lines. The step tests build a StringList from plain
 * strings. One passes it through PrepareListing first, as a run would, and the other hands over
 * fields and a text column directly. Each table row carries a name that is printed when its
 * expectation fails.
 */
#include "core/RunText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Listing.h"

namespace twinscope {
namespace {

StringList ListOf(const std::vector<std::string>& lines) {
    StringList l;
    for (const auto& s : lines)
        l.Append(s);
    return l;
}

TEST(LineStepOfTest, PreparedListings) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int firstReading;   // start-up run
        int secondReading;  // analysis run
    } cases[] = {
        {"StepTen", {"10 A", "20 B", "30 C"}, 10, 10},
        {"StepHundred", {"100 A", "200 B"}, 100, 100},
        {"StepEleven", {"10 A", "21 B"}, 11, 11},
        {"Unnumbered", {"int a;", "int b;"}, 1, 1},
        {"Padded", {"5 A", "10 B"}, 5, 5},
        // "1 20" and "2 10" are no integers; only the second reading takes
        // the new numbers in front of the space.
        {"RenumberedInFrontOfOldNumbers", {"20 A", "10 B"}, 0, 1},
        // The second line's field "2 y =" takes in text and does not convert.
        {"FirstLineIndented", {"    x = 1;", "y = 2;"}, -2, -2},
        {"DigitsOnlyFirstLine", {"10", "20 B"}, 10, 10},
    };
    for (const auto& c : cases) {
        StringList l = ListOf(c.lines);
        // PrepareListing must come first: it gives the column where the text starts, and
        // LineStepOf reads the numbers in front of that column. In StepEleven the fields 10 and 21
        // give 11.
        const int textColumn = PrepareListing(l);
        EXPECT_EQ(LineStepOf(l, textColumn, false), c.firstReading) << c.name;
        EXPECT_EQ(LineStepOf(l, textColumn, true), c.secondReading) << c.name;
    }
}

TEST(LineStepOfTest, FieldsReadAsTheyStand) {
    // The field is the text in front of textColumn, so column 4 takes "1 2" and "3 B". Neither
    // converts whole, but both have their space at the second character, so the second reading
    // compares 1 with 3 and gives 2. In HexFields $C - $A is 12 - 10 = 2. A step other than 0 does
    // not prove that numbers were read: OnlyOneFieldInvalid gives 4 with read false.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int textColumn;
        bool secondReading;
        int want;
        bool read;  // both fields gave a number (ReadLineStep)
    } cases[] = {
        {"SpacesAtDifferentPlaces", {"1 20 A", "10 30 B"}, 6, true, 0, false},
        {"NoSpaceInFields", {"1x A", "2y B"}, 3, true, 0, false},
        {"BothInvalidSpaceAtSamePlace", {"1 2 A", "3 B"}, 4, true, 2, true},
        {"BothInvalidFirstReadingOnly", {"1 2 A", "3 B"}, 4, false, 0, false},
        {"OnlyOneFieldInvalid", {"1 2 A", "3  B"}, 4, true, 4, false},
        {"ColumnOneGivesEmptyFields", {"1 A", "2 B"}, 1, true, 0, false},
        {"ColumnBeyondLine", {"1", "3"}, 9, false, 2, true},
        {"HexFields", {"$A A", "$C B"}, 3, false, 2, true},
        {"DifferenceBeyondIntClamped", {"$80000000 x", "2147483647 y"}, 11, false, INT_MAX, true},
        {"NegativeDifferenceClamped", {"2147483647 x", "-2147483648 y"}, 12, false, INT_MIN, true},
    };
    for (const auto& c : cases) {
        const StringList listing = ListOf(c.lines);
        EXPECT_EQ(LineStepOf(listing, c.textColumn, c.secondReading), c.want) << c.name;
        const LineStepReading reading = ReadLineStep(listing, c.textColumn, c.secondReading);
        EXPECT_EQ(reading.step, c.want) << c.name;
        EXPECT_EQ(reading.numbersRead, c.read) << c.name;
    }
}

TEST(LineStepOfTest, FewerThanTwoLinesRaiseIndexError) {
    for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{"1 A"}}) {
        try {
            LineStepOf(ListOf(lines), 3, true);
            // Without this line a call that returns normally would let the test pass.
            ADD_FAILURE() << "no error for " << lines.size() << " lines";
        } catch (const IndexError& e) {
            EXPECT_STREQ(e.what(), "The listing has fewer than two non-blank lines");
        }
    }
}

// The unit changes at exactly 10000 ms. Tenths are cut, not rounded, so 59999 stays at 59.9, and a
// tenth of 0 is left out, so 10099 reads "10 seconds".
TEST(TimeTextTest, MillisecondsThenSecondsWithTenthsCut) {
    struct Case {
        std::uint32_t ms;
        const char* want;
    } cases[] = {
        {0, "0 milliseconds"},       {40, "40 milliseconds"},
        {9999, "9999 milliseconds"}, {10000, "10 seconds"},
        {10099, "10 seconds"},       {10100, "10.1 seconds"},
        {12345, "12.3 seconds"},     {59999, "59.9 seconds"},
        {60000, "60 seconds"},       {4294967295u, "4294967.2 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeText(c.ms), c.want) << c.ms;
}

TEST(StatusTextTest, LinesAndTime) {
    EXPECT_EQ(StatusText(250, 40), "Processed 250 lines in 40 milliseconds");
    EXPECT_EQ(StatusText(2, 12345), "Processed 2 lines in 12.3 seconds");
}

}  // namespace
}  // namespace twinscope
