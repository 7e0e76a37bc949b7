/*
 * Checks how a duplicate detector takes in its comment rules and what state it holds between runs.
 * Block rules are split into start and end markers when the rule set is made, and the detector
 * gets that set at construction. A run then goes through BuildTranList, which strips comments and
 * numbers the line classes, and BuildMatchIndicators, which works on that result. Reset drops the
 * lines of a run but leaves the rules in place, so one detector can take several listings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "engine/DupDetector.h"

namespace twinscope {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Joins the two marker lists by index, so the pairs show both order and matching. Null lists give
// an empty result, because a rule set without a usable block rule has no lists at all.
Pairs BlockPairs(const DupDetector& d) {
    Pairs pairs;
    if (!d.Rules().BlockStarts())
        return pairs;
    for (int i = 0; i < d.Rules().BlockStarts()->Count(); ++i)
        pairs.emplace_back(d.Rules().BlockStarts()->Get(i), d.Rules().BlockEnds()->Get(i));
    return pairs;
}

// Each case is a single rule: the first two words become the pair and further words are ignored.
// Stripping comes before the split without white space, so "\x01xy\x01" becomes "xy" and gives x
// and y, while "\x01x\x01" leaves one byte, too few for two markers.
TEST(ParseBlockRules, SplitsEachRuleIntoStartAndEnd) {
    struct Case {
        const char* rule;
        Pairs expected;
    };
    const Case cases[] = {
        {"/* */", {{"/*", "*/"}}},
        {"/*\t*/", {{"/*", "*/"}}},
        {"(* *)", {{"(*", "*)"}}},
        {"  /*   */  third", {{"/*", "*/"}}},
        // Without white space the rule splits before its last byte.
        {"{}", {{"{", "}"}}},
        {"abc", {{"ab", "c"}}},
        {"a", {}},
        {"", {}},
        {" \t ", {}},
        // Bytes from 0x80 up are never white space; control bytes other than
        // TAB..CR are not either, but stripping removes them at the ends.
        {"\xe9\xe9 \xff", {{"\xe9\xe9", "\xff"}}},
        {"<\x01> \x02]", {{"<\x01>", "]"}}},
        {"\x01xy\x01", {{"x", "y"}}},
        {"\x01x\x01", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        StringList starts;
        StringList ends;
        const int n = DupDetector::ParseBlockRules(StringList{c.rule}, starts, ends);
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        Pairs got;
        for (int i = 0; i < starts.Count(); ++i)
            got.emplace_back(starts.Get(i), ends.Get(i));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DupDetector, ConstructionKeepsRulesInOrderAndDropsBrokenOnes) {
    // "x" and "" yield no pair, so the fourth rule moves up to index 1 and starts and ends stay
    // aligned.
    StringList block{"/* */", "x", "", "(* *)"};
    StringList appended{"//"};
    StringList whole;
    // The tag is the column in which the marker counts, here column 1.
    whole.Append("#", 1);
    const DupDetector d(7, true, CommentRules::Make(&block, &appended, &whole));
    EXPECT_EQ(BlockPairs(d), (Pairs{{"/*", "*/"}, {"(*", "*)"}}));
    // The rule set holds copies, tags included.
    ASSERT_NE(d.Rules().AppendedMarkers(), nullptr);
    EXPECT_NE(d.Rules().AppendedMarkers(), &appended);
    EXPECT_EQ(*d.Rules().AppendedMarkers(), appended);
    ASSERT_NE(d.Rules().WholeLineMarkers(), nullptr);
    EXPECT_EQ(*d.Rules().WholeLineMarkers(), whole);
    EXPECT_EQ(d.Rules().WholeLineMarkers()->GetTag(0), 1);
    EXPECT_EQ(d.ThresholdLess1, 6);
    EXPECT_TRUE(d.NaturalMode);
    EXPECT_EQ(d.MaxMatch, 0);
    EXPECT_EQ(d.LineCount, 0);
    EXPECT_FALSE(d.HasLines());
    EXPECT_FALSE(d.LineClass.has_value());
    EXPECT_FALSE(d.MatchIndicators.has_value());
    EXPECT_TRUE(d.TranList.Empty());
}

TEST(DupDetector, BlockListsAbsentUnlessARuleSurvives) {
    StringList empty;
    StringList broken{"", "a", "  b  "};
    // No list, an empty list and a list of unusable rules must look alike to callers: null, not an
    // empty list.
    for (const StringList* rules : std::vector<const StringList*>{nullptr, &empty, &broken}) {
        const DupDetector d(5, false, CommentRules::Make(rules, nullptr, nullptr));
        EXPECT_EQ(d.Rules().BlockStarts(), nullptr);
        EXPECT_EQ(d.Rules().BlockEnds(), nullptr);
    }
}

TEST(DupDetector, ResetClearsTheRunAndKeepsTheRules) {
    StringList block{"/* */"};
    DupDetector d(5, false, CommentRules::Make(&block, nullptr, nullptr));
    StringList listing{"1 int a; /* x */", "2 int b;"};
    d.BuildTranList(3, listing);
    ASSERT_TRUE(d.HasLines());
    // Set by hand, so that the checks after Reset can tell a field that is cleared from one that
    // is left alone.
    d.MaxMatch = 9;
    d.MatchIndicators.emplace(2);

    d.Reset(4);
    EXPECT_FALSE(d.HasLines());
    EXPECT_EQ(d.ThresholdLess1, 3);
    EXPECT_TRUE(d.TranList.Empty());
    EXPECT_FALSE(d.LineClass.has_value());
    EXPECT_FALSE(d.MatchIndicators.has_value());
    // MaxMatch, LineNoWidth and TextColumn outlive Reset, so until the next build they still
    // describe the previous run.
    EXPECT_EQ(d.MaxMatch, 9);
    EXPECT_EQ(d.LineNoWidth, 1);
    EXPECT_EQ(d.TextColumn, 3);

    d.BuildTranList(3, listing);
    // The comment is still removed, along with the blank before it, which shows that the block
    // rule survived Reset.
    EXPECT_EQ(d.TranList, (StringList{"1 int a;", "2 int b;"}));
    EXPECT_EQ(d.LineClass, (std::vector<int>{0, 1}));
}

// The threshold is not checked, but one less than the lowest int does not
// exist: the lowest threshold keeps the lowest ThresholdLess1, and like every
// threshold below 2 it finds the runs of 2 lines and more.
TEST(DupDetector, LowestThresholdDoesNotWrapAround) {
    StringList listing{"1 a", "2 a", "3 a"};
    DupDetector d(INT_MIN, false, nullptr);
    EXPECT_EQ(d.ThresholdLess1, INT_MIN);
    d.BuildTranList(3, listing);
    d.BuildMatchIndicators();
    EXPECT_EQ(d.MaxMatch, 2);
    EXPECT_EQ(d.MatchIndicators, (std::vector<std::string>{"", "", "0,1"}));

    // Here plain subtraction just reaches INT_MIN; the next threshold down has to stop at the same
    // value.
    d.Reset(INT_MIN + 1);
    EXPECT_EQ(d.ThresholdLess1, INT_MIN);
    d.Reset(INT_MIN);
    EXPECT_EQ(d.ThresholdLess1, INT_MIN);
    d.BuildTranList(3, listing);
    d.BuildMatchIndicators();
    EXPECT_EQ(d.MaxMatch, 2);
    EXPECT_EQ(d.MatchIndicators, (std::vector<std::string>{"", "", "0,1"}));

    d.Reset(INT_MAX);
    EXPECT_EQ(d.ThresholdLess1, INT_MAX - 1);
}

TEST(DupDetector, RuleListsAreOnlyReferredTo) {
    StringList appended{"//"};
    DupDetector d(5, false, CommentRules::Make(nullptr, &appended, nullptr));
    StringList listing{"1 a // b"};
    d.BuildTranList(3, listing);
    EXPECT_EQ(d.TranList, StringList{"1 a"});
    EXPECT_EQ(appended, StringList{"//"});
}

}  // namespace
}  // namespace twinscope
