/*
 * Tests the step that turns a numbered listing into the entries compared for duplicates. A listing
 * and its text column go into BuildTranList, which strips comments, squeezes blanks and leaves
 * entries made of a line number and the text, together with one class number per entry. The second
 * constructor argument selects between code, whose comments are described by rules, and Natural
 * source, which has its own treatment of comments, labels and line references. Other tests feed in
 * unusable line numbers, extreme text columns and junk, and the last one compares runs on several
 * threads with a run on one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/Listing.h"

namespace twinscope {
namespace {

// The text column counts from 1: a one-digit number and a blank put the text at column 3.
struct Prepared {
    StringList listing;
    int textColumn = 0;
};

Prepared Prepare(std::initializer_list<std::string> lines) {
    Prepared p;
    for (const auto& l : lines)
        p.listing.Append(l);
    p.textColumn = PrepareListing(p.listing);
    return p;
}

std::vector<std::string> Entries(const DupDetector& d) {
    std::vector<std::string> out;
    for (const auto& e : d.TranList.Entries())
        out.emplace_back(e.text);
    return out;
}

class CodeMode : public ::testing::Test {
protected:
    // The two lists are declared before the detector because its initializer takes their
    // addresses, and members are initialized in order of declaration. A block rule holds the
    // opening and the closing mark separated by a blank.
    StringList block{"/* */"};
    StringList appended{"//"};
    DupDetector d{5, false, CommentRules::Make(&block, &appended, nullptr)};
};

TEST_F(CodeMode, WorkedExample) {
    const Prepared p = Prepare({
        "int main()",
        "{",
        "    int a; /* a comment that starts here",
        "   and ends here */ a = 0;   // set it",
        "    return a;",
        "}",
    });
    ASSERT_EQ(p.textColumn, 3);
    d.BuildTranList(p.textColumn, p.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 int main()", "2 {", "3 int a;", "4 a = 0;",
                                                    "5 return a;", "6 }"}));
    EXPECT_EQ(d.LineNoWidth, 1);
    EXPECT_EQ(d.TextStart, 3);
    EXPECT_EQ(d.TextColumn, 3);
    EXPECT_EQ(d.LineCount, 6);
    EXPECT_TRUE(d.HasLines());
    // A class is the rank of the text among the distinct texts in sorted order: "a = 0;" is 0,
    // "int a;" 1, "int main()" 2, "return a;" 3, "{" 4 and "}" 5. The line number takes no part in
    // it.
    EXPECT_EQ(d.LineClass, (std::vector<int>{2, 4, 1, 0, 3, 5}));
}

TEST_F(CodeMode, CommentLinesLeaveGapsInTheNumbers) {
    const Prepared p = Prepare({
        "x = 1;",
        "// only a remark",
        "/* a block",
        "   still inside",
        "*/",
        "x = 1;",
    });
    d.BuildTranList(p.textColumn, p.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 x = 1;", "6 x = 1;"}));
    EXPECT_EQ(d.LineClass, (std::vector<int>{0, 0}));
}

TEST_F(CodeMode, UnclosedBlockCommentEndsTheListingButNotTheNextRun) {
    const Prepared p = Prepare({"a;", "b; /* never closed", "c;", "d;"});
    d.BuildTranList(p.textColumn, p.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 a;", "2 b;"}));
    // The first run ended inside a comment. If that state survived, the second run would take "a;"
    // for comment text and drop it.
    d.Reset(5);
    d.BuildTranList(p.textColumn, p.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 a;", "2 b;"}));
}

TEST_F(CodeMode, LinesShorterThanTheTextColumnLeaveNoEntry) {
    StringList listing{"0010   A", "0020", "0030 ", "0040    ", "0050   C"};
    d.BuildTranList(8, listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"0010 A", "0050 C"}));
}

TEST(TranList, NoRulesCompactsBlanksOnly) {
    // Without rules the comment marks are ordinary text. Runs of blanks and TABs become one blank,
    // and those at both ends of the text go.
    DupDetector d(5, false, nullptr);
    const Prepared p = Prepare({"a  /* x */\tb", "  // c  "});
    d.BuildTranList(p.textColumn, p.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 a /* x */ b", "2 // c"}));
}

TEST(TranList, HeadOfTwoWords) {
    // A sequence number in front of older numbers that the text column cuts.
    StringList listing{"1 10 MOVE A TO B", "2 20 MOVE A TO B", "3 30 ADD 1 TO C"};
    // Text column 6 leaves "1 10" as the head, and the number ends at its first blank, so its
    // width is 1. In this mode the comparison begins right after that number, at column 3.
    DupDetector code(5, false, nullptr);
    code.BuildTranList(6, listing);
    EXPECT_EQ(Entries(code), (std::vector<std::string>{"1 10 MOVE A TO B", "2 20 MOVE A TO B",
                                                       "3 30 ADD 1 TO C"}));
    EXPECT_EQ(code.LineNoWidth, 1);
    EXPECT_EQ(DupDetector::HeadLineNoWidth(listing, 6), 1);
    EXPECT_EQ(code.TextStart, 3);
    // The older numbers take part in the comparison: no two lines are equal.
    EXPECT_EQ(code.LineClass, (std::vector<int>{0, 1, 2}));

    // Natural mode cuts the text at column 6 itself, so the older numbers disappear and the first
    // two lines become equal. "ADD 1 TO C" sorts before "MOVE A TO B", which gives the classes 1,
    // 1, 0.
    DupDetector natural(5, true, nullptr);
    natural.BuildTranList(6, listing);
    EXPECT_EQ(Entries(natural),
              (std::vector<std::string>{"1 MOVE A TO B", "2 MOVE A TO B", "3 ADD 1 TO C"}));
    EXPECT_EQ(natural.LineNoWidth, 1);
    EXPECT_EQ(natural.LineClass, (std::vector<int>{1, 1, 0}));
}

TEST(TranList, HeadThatIsNoNumberTranslatesNothing) {
    struct Case {
        std::string first;
        int textColumn;
    };
    const Case cases[] = {
        {"0000 A", 6},   // numbered from zero
        {"ABC D", 5},    // no number, no blank
        {"-5 A", 4},     // not positive
        {"1\t10 A", 6},  // a TAB is not the blank that splits the head
        {"   A", 4},     // an empty head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        for (bool natural : {false, true}) {
            DupDetector d(5, natural, nullptr);
            // The second line is properly numbered, so the head of the first line alone decides
            // that nothing is translated.
            StringList listing{c.first, "0001 B"};
            // Callers can tell this stop from an empty translation beforehand.
            EXPECT_EQ(DupDetector::HeadLineNoWidth(listing, c.textColumn), 0);
            d.BuildTranList(c.textColumn, listing);
            EXPECT_FALSE(d.HasLines());
            EXPECT_EQ(d.LineCount, 0);
            EXPECT_TRUE(d.TranList.Empty());
            // The classes are an optional that stays unset when there are no entries, so callers
            // have to ask HasLines() before they read it.
            EXPECT_FALSE(d.LineClass.has_value());
        }
    }
}

// A text column below 2 leaves no number field in front of the text: the head
// is empty, whatever the column, and nothing is translated.
TEST(TranList, TextColumnBelowTwoTranslatesNothing) {
    StringList listing{"1 a", "2 b"};
    // The two smallest values are here because subtracting 2 from them overflows an int, which is
    // undefined behaviour.
    for (int textColumn : {1, 0, -1, INT_MIN + 1, INT_MIN}) {
        SCOPED_TRACE(textColumn);
        for (bool natural : {false, true}) {
            DupDetector d(5, natural, nullptr);
            d.BuildTranList(textColumn, listing);
            EXPECT_FALSE(d.HasLines());
            EXPECT_TRUE(d.TranList.Empty());
            EXPECT_EQ(d.TextColumn, textColumn);
            EXPECT_EQ(DupDetector::HeadLineNoWidth(listing, textColumn), 0);
        }
    }
}

TEST(TranList, EmptyResultIsReportedAndTheDetectorStaysUsable) {
    StringList block{"/* */"};
    StringList appended{"//"};
    DupDetector d(5, false, CommentRules::Make(&block, &appended, nullptr));
    const Prepared comments = Prepare({"// one", "/* two", "three */", "   // four"});
    d.BuildTranList(comments.textColumn, comments.listing);
    EXPECT_FALSE(d.HasLines());
    EXPECT_EQ(d.LineCount, 0);
    EXPECT_TRUE(d.TranList.Empty());
    EXPECT_FALSE(d.LineClass.has_value());
    // The width is set although no entry came out. That tells a listing of nothing but comments
    // from one with an unusable head, where HeadLineNoWidth gives 0.
    EXPECT_EQ(d.LineNoWidth, 1);

    d.Reset(3);
    const Prepared code = Prepare({"a;", "b;"});
    d.BuildTranList(code.textColumn, code.listing);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"1 a;", "2 b;"}));

    DupDetector natural(5, true, nullptr);
    // All three lines vanish in Natural mode: one with "*" in the text column, one that is only a
    // remark, and the closing END.
    StringList stars{"0010 * one", "0020 /* two", "0030 END."};
    natural.BuildTranList(6, stars);
    EXPECT_FALSE(natural.HasLines());
    EXPECT_FALSE(natural.LineClass.has_value());
}

TEST(NaturalMode, WorkedExample) {
    const Prepared p = Prepare({
        "0010 DEFINE DATA LOCAL",
        "0040 * a comment line",
        "0050 R1. READ EMPLOYEES BY NAME /* all of them",
        "0060   DISPLAY NAME (R1.)",
        "0070   IF *COUNTER (0050) > 5",
        "0110 END.",
    });
    ASSERT_EQ(p.textColumn, 6);
    DupDetector d(5, true, nullptr);
    d.BuildTranList(p.textColumn, p.listing);
    // The label "R1." in front of READ is removed, and the references (R1.) and (0050) both become
    // ($L), so statements that differ only in what they refer to compare equal. "*COUNTER" stays
    // because its star is not in the text column.
    EXPECT_EQ(Entries(d),
              (std::vector<std::string>{"0010 DEFINE DATA LOCAL", "0050 READ EMPLOYEES BY NAME",
                                        "0060 DISPLAY NAME ($L)", "0070 IF *COUNTER ($L) > 5"}));
    EXPECT_EQ(d.LineNoWidth, 4);
    EXPECT_EQ(d.TextStart, 6);
    EXPECT_EQ(d.LineClass, (std::vector<int>{0, 3, 1, 2}));
}

TEST(NaturalMode, CommentLinesAndLabels) {
    StringList listing{"0010 *    comment",
                       "0020    * not a comment here",
                       "0030   /* a remark line",
                       "0040 R1.",
                       "0050 R2. /* remark",
                       "0060 WRITE 'A /* B'",
                       "0070 ADD 1 TO #A",
                       "0080 ESCAPE TOP (R2.)",
                       "0090 ADD  1  TO  #A",
                       "0100 ESCAPE TOP (0040)",
                       "0110"};
    DupDetector d(5, true, nullptr);
    d.BuildTranList(6, listing);
    EXPECT_EQ(Entries(d),
              (std::vector<std::string>{"0020 * not a comment here", "0060 WRITE 'A /* B'",
                                        "0070 ADD 1 TO #A", "0080 ESCAPE TOP ($L)",
                                        "0090 ADD 1 TO #A", "0100 ESCAPE TOP ($L)"}));
    EXPECT_EQ(d.LineClass, (std::vector<int>{0, 3, 1, 2, 1, 2}));
}

TEST(TranList, BadInputNeitherCrashesNorHangs) {
    std::string junk;
    // Gives byte values from 1 to 255 and no zero. The arithmetic is unsigned because the product
    // exceeds 32 bits for large i; it then wraps, where a signed int would overflow.
    for (int i = 0; i < (1 << 20); ++i)
        junk += static_cast<char>(1 + (static_cast<unsigned>(i) * 7919u) % 255u);
    std::string comments;
    // Each "(" could begin the "(*" mark, as could each of the million in the second listing line.
    // A scan that starts over from every such place would show up as a hang.
    for (int i = 0; i < 200000; ++i)
        comments += "/**/(";
    StringList block{"/* */", "(* *)"};
    StringList appended{"//", ""};
    StringList whole;
    // For a whole-line mark the tag holds the column in which it counts.
    whole.Append("*", 7);
    StringList everything;
    everything.Append("", 1);
    for (const StringList* wholeLine : {&whole, &everything}) {
        for (bool natural : {false, true}) {
            SCOPED_TRACE(natural);
            DupDetector d(5, natural, CommentRules::Make(&block, &appended, wholeLine));
            StringList listing{"1 " + junk,     "2 " + std::string(1 << 20, '('),
                               "3 " + comments, "4 \x80\xff",
                               "5 /*",          "6 */",
                               "7 //",          "8 (*"};
            d.BuildTranList(3, listing);
            // No particular result is expected from such input, only that count, entries and
            // classes agree with each other.
            EXPECT_EQ(d.LineCount, d.TranList.Count());
            EXPECT_EQ(d.LineClass.has_value(), d.HasLines());
            if (d.HasLines()) {
                EXPECT_EQ(static_cast<int>(d.LineClass->size()), d.LineCount);
            }
        }
    }
}

}  // namespace
}  // namespace twinscope

namespace twinscope {
namespace {

// Translation on several threads guesses that each piece of the listing
// begins outside a block comment. Comments that open in one piece and close
// pieces later, or at a piece's very first line, must come out as one pass
// over the lines makes them.
TEST(TranslateCodeInPieces, SameAsOneThread) {
    // The fixed seed gives the same listing on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    StringList listing;
    for (int i = 0; i < 120000; ++i) {
        // Out of 1000 values, 3 open a block comment, 3 close one, 2 give a line comment and 1 a
        // blank line, so openings and closings fall at irregular distances from the piece borders.
        const unsigned r = rng() % 1000;
        std::string text = "x" + std::to_string(rng() % 50) + " = y;";
        if (r < 3)
            text = "open /* a comment that goes on";
        else if (r < 6)
            text = "still */ closed";
        else if (r < 8)
            text = "// a line comment";
        else if (r < 9)
            text = "  ";
        listing.Append(std::to_string(i + 1) + " " + text);
    }
    // Also a comment open across whole pieces (16,384 lines each).
    listing.Put(40000, "40001 /* long");
    listing.Put(80000, "80001 */ end");
    const int textColumn = PrepareListing(listing);
    const StringList block{"/* */"};
    const StringList appended{"//"};
    auto translate = [&](int jobs) {
        DupDetector d(5, false, CommentRules::Make(&block, &appended, nullptr));
        // The thread count has to be set before the translation, which reads it.
        d.Jobs = jobs;
        d.BuildTranList(textColumn, listing);
        // Returns copies, as the detector ends with this call. Reading the classes without a check
        // relies on the listing leaving at least one entry.
        return std::pair{d.TranList, *d.LineClass};
    };
    const auto one = translate(1);
    // At least 40,000 lines must have vanished, which makes sure that the listing really has long
    // stretches of comment to get wrong.
    ASSERT_LT(one.first.Count(), 120000 - 40000);
    EXPECT_EQ(one.first.Get(0).substr(0, 7), "000001 ");
    // 120,000 lines make 8 pieces of 16,384, so 2 and 7 threads have to share them unevenly and 64
    // is more than there are pieces. Entries and classes must both match.
    for (const int jobs : {2, 7, 64})
        EXPECT_EQ(translate(jobs), one) << jobs;
}

}  // namespace
}  // namespace twinscope
