#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"

namespace twinscope {
namespace {

// A detector whose translated list is set by hand: entry k carries the
// line-number field fields[k] and a text given by its class.
class MatchListTest : public ::testing::Test {
protected:
    MatchListTest() : d(5, false, nullptr) {}

    void SetList(const std::vector<std::string>& fields, const std::vector<int>& classes) {
        d.TranList.Clear();
        for (std::size_t k = 0; k < fields.size(); ++k) {
            d.TranList.Append(fields[k] + " line" + std::to_string(classes[k]));
        }
        d.LineCount = static_cast<int>(fields.size());
        d.LineNoWidth = fields.empty() ? 0 : static_cast<int>(fields[0].size());
        d.LineClass = classes;
        d.MatchIndicators.reset();
    }

    // Fields 0001, 0002, ... for n lines.
    static std::vector<std::string> Numbered(int n) {
        std::vector<std::string> fields;
        for (int k = 1; k <= n; ++k) {
            std::string f = std::to_string(k);
            fields.push_back(std::string(4 - f.size(), '0') + f);
        }
        return fields;
    }

    // The match lines made on one thread and on several (parsed in pieces),
    // which must agree, as must the lines written one by one from the pairs.
    std::vector<std::string> Lines() const {
        DupDetector one = d;
        one.Jobs = 1;
        std::vector<std::string> lines{"stale line"};
        one.FillMatchList(lines);
        DupDetector eight = d;
        eight.Jobs = 8;
        std::vector<std::string> spread{"stale line"};
        eight.FillMatchList(spread);
        EXPECT_EQ(spread, lines);
        EXPECT_EQ(LinesFromPairs(), lines);
        return lines;
    }

    std::vector<std::string> LinesFromPairs() const {
        const MatchLineWriter writer(d);
        std::vector<std::string> lines;
        for (const MatchPair& pair : d.MatchPairs())
            writer.Append(lines.emplace_back(), pair);
        return lines;
    }

    DupDetector d;
};

TEST_F(MatchListTest, ScanFillsIndicatorsOfEveryLength) {
    // Classes of a list of 20: 0..5 again at 10..15, everything else distinct.
    std::vector<int> classes(20);
    for (int k = 0; k < 20; ++k) {
        classes[k] = k < 10 || k > 15 ? 100 + k : classes[k - 10];
    }
    d.ThresholdLess1 = 4;
    SetList(Numbered(20), classes);
    d.BuildMatchIndicators();
    ASSERT_TRUE(d.MatchIndicators);
    ASSERT_EQ(d.MatchIndicators->size(), 7u);  // lengths 0 to the longest run
    for (int l = 0; l < 7; ++l) {
        EXPECT_EQ((*d.MatchIndicators)[l], l == 6 ? "0,10" : "") << l;
    }
    EXPECT_EQ(d.MaxMatch, 6);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Matched 6 executable lines starting at 0001 and 0011"}));
}

TEST_F(MatchListTest, LaterScanStartsFromNothing) {
    d.ThresholdLess1 = 1;
    SetList(Numbered(30), std::vector<int>(30, 0));
    d.BuildMatchIndicators();
    ASSERT_EQ(d.MaxMatch, 29);

    // After Reset, a shorter list with no repeats, then an empty one.
    d.Reset(2);
    SetList(Numbered(3), {0, 1, 2});
    d.BuildMatchIndicators();
    EXPECT_EQ(d.MaxMatch, 0);
    ASSERT_TRUE(d.MatchIndicators);
    EXPECT_TRUE(d.MatchIndicators->empty());
    EXPECT_TRUE(Lines().empty());

    d.Reset(2);
    SetList({}, {});
    d.LineClass.reset();
    d.BuildMatchIndicators();
    EXPECT_EQ(d.MaxMatch, 0);
    ASSERT_TRUE(d.MatchIndicators);
    EXPECT_TRUE(d.MatchIndicators->empty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(MatchListTest, MissingClassesAreAnErrorNotARead) {
    SetList(Numbered(10), std::vector<int>(10, 0));
    d.LineClass.reset();
    EXPECT_THROW(d.BuildMatchIndicators(), Error);
    EXPECT_EQ(d.MaxMatch, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(MatchListTest, LinesByLengthThenInIndicatorOrder) {
    // Fields with gaps, as comment-only listing lines leave them: 1000, 1003...
    std::vector<std::string> fields;
    for (int k = 0; k < 120; ++k) {
        fields.push_back(std::to_string(1000 + 3 * k));
    }
    SetList(fields, std::vector<int>(120, 0));
    d.MatchIndicators = std::vector<std::string>(120);
    (*d.MatchIndicators)[6] = "3,17:40,95";
    (*d.MatchIndicators)[5] = "90,100:0,117";
    (*d.MatchIndicators)[2] = "1,2";
    (*d.MatchIndicators)[1] = "7,8";    // never listed: no run is shorter than 2
    (*d.MatchIndicators)[50] = "9,10";  // beyond MaxMatch: not listed
    d.MaxMatch = 6;

    const std::vector<std::string> expected = {
        "Matched 2 executable lines starting at 1003 and 1006",
        "Matched 5 executable lines starting at 1270 and 1300",
        "Matched 5 executable lines starting at 1000 and 1351",
        "Matched 6 executable lines starting at 1009 and 1051",
        "Matched 6 executable lines starting at 1120 and 1285",
    };
    EXPECT_EQ(Lines(), expected);

    StringList list{"stale line"};
    d.FillMatchList(list);
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int k = 0; k < list.Count(); ++k) {
        EXPECT_EQ(list.Get(k), expected[k]);
    }
}

TEST_F(MatchListTest, ShortFieldsAreWrittenAsTheyAre) {
    // Entries shorter than the field width, which only a hand-made list has.
    d.TranList = StringList{"0001 a", "02", "0003 a", "4", "0005 b"};
    d.LineCount = 5;
    d.LineNoWidth = 4;
    d.MatchIndicators = std::vector<std::string>{"", "", "0,2:1,3", "1,2"};
    d.MaxMatch = 3;
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Matched 2 executable lines starting at 0001 and 0003",
                           "Matched 2 executable lines starting at 02 and 4",
                           "Matched 3 executable lines starting at 02 and 0003",
                       }));
    EXPECT_EQ(d.MatchPairs(), (std::vector<MatchPair>{{2, 0, 2}, {2, 1, 3}, {3, 1, 2}}));
}

TEST_F(MatchListTest, NothingRecordedClearsTheList) {
    SetList(Numbered(10), std::vector<int>(10, 0));
    d.MatchIndicators = std::vector<std::string>(10);
    d.MaxMatch = 0;
    EXPECT_TRUE(Lines().empty());
    StringList list{"a", "b"};
    d.FillMatchList(list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(MatchListTest, RunEndLineNoAnswers) {
    // Listing lines 3, 6 and 7 were comment-only: no translated entry.
    const std::vector<std::string> fields = {"0001", "0002", "0004", "0005",
                                             "0008", "0009", "0010"};
    SetList(fields, {0, 1, 2, 3, 4, 5, 6});
    struct Case {
        int length;
        std::string start;
        std::string end;
    };
    const std::vector<Case> cases = {
        {1, "0001", "0001"},
        {1, "0005", "0005"},
        {1, "0010", "0010"},
        {3, "0002", "0005"},  // spans listing line 3
        {3, "0004", "0008"},  // spans 6 and 7: more than length - 1 lines on
        {7, "0001", "0010"},  // the whole list
        {2, "0009", "0010"},  // start at LineCount - length
        {4, "0005", "0010"},
        // No answer:
        {4, "0008", ""},   // after the last start of a 4-line run
        {1, "0011", ""},   // after the last line
        {2, "0010", ""},   // the last line begins no 2-line run
        {3, "0003", ""},   // a comment-only line
        {1, "0007", ""},   // another
        {1, "0000", ""},   // before the first line
        {1, "001", ""},    // one character short
        {1, "00010", ""},  // one character long
        {1, "", ""},       // empty
        {1, "00a1", ""},   // not a number
        {1, "-001", ""},   // negative
        {1, " 001", ""},   // leading blank: reads as 1 but no field matches
        {1, "0x01", ""},   // a hexadecimal spelling is no field either
        {0, "0001", ""},   // lengths outside 1..LineCount
        {-1, "0002", ""},
        {8, "0001", ""},
        {1000000, "0001", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.RunEndLineNo(c.length, c.start), c.end)
            << "length " << c.length << " start '" << c.start << "'";
    }
}

TEST_F(MatchListTest, RunEndLineNoOnEmptyList) {
    SetList({}, {});
    d.LineNoWidth = 4;
    EXPECT_EQ(d.RunEndLineNo(1, "0001"), "");
    EXPECT_EQ(d.RunEndLineNo(0, "0001"), "");
}

TEST_F(MatchListTest, RunEndLineNoFindsEveryStartInALongList) {
    // Every position of an odd-numbered list of 1001 lines, so the binary
    // search meets both halves and both ends.
    std::vector<std::string> fields;
    for (int k = 0; k < 1001; ++k) {
        const std::string f = std::to_string(2 * k + 1);
        fields.push_back(std::string(5 - f.size(), '0') + f);
    }
    SetList(fields, std::vector<int>(1001, 0));
    for (int length : {1, 2, 500, 1001}) {
        for (int k = 0; k < 1001; ++k) {
            const std::string expected = k + length <= 1001 ? fields[k + length - 1] : "";
            ASSERT_EQ(d.RunEndLineNo(length, fields[k]), expected)
                << "length " << length << " k " << k;
            // The even numbers in between belong to no translated line.
            const std::string f = std::to_string(2 * k + 2);
            ASSERT_EQ(d.RunEndLineNo(length, std::string(5 - f.size(), '0') + f), "");
        }
    }
}

TEST_F(MatchListTest, LongListsParsedInPiecesKeepTheirOrder) {
    // 30,000 equal lines: a run at every distance, each of its own length, so
    // the indicators fill several pieces of the parallel parse.
    const int n = 30000;
    std::vector<std::string> fields;
    for (int k = 1; k <= n; ++k) {
        const std::string f = std::to_string(k);
        fields.push_back(std::string(5 - f.size(), '0') + f);
    }
    SetList(fields, std::vector<int>(n, 0));
    d.ThresholdLess1 = 1;
    d.BuildMatchIndicators();
    std::vector<std::string> expected;
    for (int length = 2; length <= d.MaxMatch; ++length) {
        std::istringstream pairs((*d.MatchIndicators)[length]);
        for (std::string pair; std::getline(pairs, pair, ':');) {
            const int a = std::stoi(pair);
            const int b = std::stoi(pair.substr(pair.find(',') + 1));
            expected.push_back("Matched " + std::to_string(length) +
                               " executable lines starting at " +
                               std::string(d.TranList.Get(a).substr(0, 5)) + " and " +
                               std::string(d.TranList.Get(b).substr(0, 5)));
        }
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(n - 2));
    EXPECT_EQ(Lines(), expected);

    // A pair that names no line, late in the list, is an error.
    (*d.MatchIndicators)[d.MaxMatch - 3] += ":5," + std::to_string(n);
    EXPECT_THROW(Lines(), IndexError);
    EXPECT_THROW(d.MatchPairs(), IndexError);
}

}  // namespace
}  // namespace twinscope
