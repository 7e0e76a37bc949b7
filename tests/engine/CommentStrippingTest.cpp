#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "tests/support/ReferenceStripping.h"

namespace twinscope {
namespace {

struct StripOutcome {
    std::string text;
    int openBlock;
    bool consumed;
    bool operator==(const StripOutcome&) const = default;
};

void PrintTo(const StripOutcome& o, std::ostream* os) {
    *os << "{\"" << o.text << "\", open " << o.openBlock << ", consumed " << o.consumed << "}";
}

StripOutcome Strip(const DupDetector& d, std::string text, int openBlock = -1) {
    bool consumed = false;
    d.StripComments(text, openBlock, consumed);
    return {text, openBlock, consumed};
}

StripOutcome StripByReference(const DupDetector& d, std::string text, int openBlock = -1) {
    bool consumed = false;
    ReferenceStripper{d}.Strip(text, openBlock, consumed);
    return {text, openBlock, consumed};
}

StringList WholeLine(std::initializer_list<std::pair<std::string, int>> rules) {
    StringList l;
    for (const auto& [m, c] : rules)
        l.Append(m, c);
    return l;
}

class CLikeStripping : public ::testing::Test {
protected:
    StringList block{"/* */"};
    StringList appended{"//"};
    DupDetector d{5, false, CommentRules::Make(&block, &appended, nullptr)};
};

TEST_F(CLikeStripping, TableOfSingleLines) {
    struct Case {
        const char* in;
        int openIn;
        StripOutcome out;
    };
    const Case cases[] = {
        {"x = 1;  // remark", -1, {"x = 1;  ", -1, false}},
        {"// remark", -1, {"", -1, true}},
        {"int a; /* begin", -1, {"int a; ", 0, true}},
        {"still inside", 0, {"", 0, true}},
        {"end */ b = 2;", 0, {" b = 2;", -1, false}},
        // A comment is replaced by one blank; the blanks around it stay.
        {"a /* c */ b", -1, {"a   b", -1, false}},
        {"a/* x */b/* y */c", -1, {"a b c", -1, false}},
        // The second comment stays open: b, between the two, is lost.
        {"a /* x */ b /* y", -1, {"a ", 0, true}},
        {"a/* x */b/* y", -1, {"a", 0, true}},
        // Block comments come first, even behind an appended marker.
        {"a//b /* c", -1, {"a//b ", 0, true}},
        {"printf(\"//\");", -1, {"printf(\"", -1, false}},
        // No nesting: the first end closes, the rest of the inner text stays.
        {"/* a /* b */ c */", -1, {"  c */", -1, false}},
        // The rest after a closed comment begins with the appended marker: the
        // deeper level is consumed, so only the text before the comment stays.
        {"a /* x *///c", -1, {"a ", -1, true}},
        {"/**/", -1, {" ", -1, false}},
        {"/*/", -1, {"", 0, true}},
        {"*/", -1, {"*/", -1, false}},
        {"/", -1, {"/", -1, false}},
        {"", -1, {"", -1, false}},
        {"", 0, {"", 0, true}},
        {"no markers at all", -1, {"no markers at all", -1, false}},
        {"x /*", -1, {"x ", 0, true}},
        {"x //", -1, {"x ", -1, false}},
        {"*/*/", 0, {"*/", -1, false}},
        {"*/", 0, {"", -1, false}},
        {"\x80\xff/*\xe9*/\x81", -1, {"\x80\xff \x81", -1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Strip(d, c.in, c.openIn), c.out);
        EXPECT_EQ(StripByReference(d, c.in, c.openIn), c.out);
    }
}

TEST_F(CLikeStripping, BlockCommentAcrossLinesAndNormalised) {
    int open = -1;
    bool consumed = false;
    std::vector<std::string> lines{"int a; /* begin", "inside", "end */ b = 2;", "c;"};
    std::vector<std::string> out;
    for (auto& l : lines) {
        d.StripComments(l, open, consumed);
        out.push_back(DupDetector::CompactBlanks(l));
    }
    EXPECT_EQ(out, (std::vector<std::string>{"int a;", "", "b = 2;", "c;"}));
    EXPECT_EQ(open, -1);
    EXPECT_EQ(DupDetector::CompactBlanks(Strip(d, "/* a /* b */ c */").text), "c */");
}

TEST(CloseBlockComment, ReturnsTheRestAndClosesOnlyWhenTheEndOccurs) {
    StringList block{"(* *)", "{ }"};
    DupDetector d(5, false, CommentRules::Make(&block, nullptr, nullptr));
    int open = 1;
    EXPECT_EQ(d.CloseBlockComment("a } b }", open), " b }");
    EXPECT_EQ(open, -1);
    open = 0;
    EXPECT_EQ(d.CloseBlockComment("a } b", open), "");
    EXPECT_EQ(open, 0);
    EXPECT_EQ(d.CloseBlockComment("x *)", open), "");
    EXPECT_EQ(open, -1);
}

TEST(StripComments, WholeLineMarkersCountColumnsOfTheCurrentText) {
    const StringList whole = WholeLine({{"C", 1}});
    DupDetector d(5, false, CommentRules::Make(nullptr, nullptr, &whole));
    EXPECT_EQ(Strip(d, "C remark"), (StripOutcome{"", -1, true}));
    EXPECT_EQ(Strip(d, "      CALL X"), (StripOutcome{"      CALL X", -1, false}));
    // The text must be longer than the marker's end column.
    EXPECT_EQ(Strip(d, "C"), (StripOutcome{"C", -1, false}));

    // After a closed block comment the column counts from the rest of the line.
    StringList block{"{ }"};
    const StringList star = WholeLine({{"*", 2}});
    DupDetector e(5, false, CommentRules::Make(&block, nullptr, &star));
    EXPECT_EQ(Strip(e, "ab{x}x*yz"), (StripOutcome{"ab", -1, true}));
    EXPECT_EQ(Strip(e, "a*b{x}yz"), (StripOutcome{"", -1, true}));
}

TEST(StripComments, FirstAppendedMarkerInListOrderDecides) {
    StringList appended{"//", "#"};
    DupDetector d(5, false, CommentRules::Make(nullptr, &appended, nullptr));
    EXPECT_EQ(Strip(d, "a#b//c"), (StripOutcome{"a#b", -1, false}));
    StringList reversed{"#", "//"};
    DupDetector e(5, false, CommentRules::Make(nullptr, &reversed, nullptr));
    EXPECT_EQ(Strip(e, "a#b//c"), (StripOutcome{"a", -1, false}));
}

TEST(StripComments, EmptyMarkersFromTheSettingsFile) {
    StringList appended{"", "--"};
    const StringList whole = WholeLine({{"", 3}});
    DupDetector d(5, false, CommentRules::Make(nullptr, &appended, &whole));
    // An empty whole-line marker at column 3 takes every text of 3 bytes or more.
    EXPECT_EQ(Strip(d, "abc"), (StripOutcome{"", -1, true}));
    // Shorter texts meet the appended markers; the empty one never matches.
    EXPECT_EQ(Strip(d, "a-"), (StripOutcome{"a-", -1, false}));
    EXPECT_EQ(Strip(d, "--"), (StripOutcome{"", -1, true}));
}

TEST(StripComments, NoRulesLeaveTextUnchanged) {
    DupDetector d(5, false, nullptr);
    EXPECT_EQ(Strip(d, "a /* b */ // c"), (StripOutcome{"a /* b */ // c", -1, false}));
}

TEST(StripComments, OpenRuleWithoutEndMarkerIsAnError) {
    DupDetector d(5, false, nullptr);
    std::string text = "abc";
    int open = 0;
    bool consumed = false;
    EXPECT_THROW(d.StripComments(text, open, consumed), IndexError);
    EXPECT_EQ(text, "abc");

    StringList block{"/* */"};
    DupDetector e(5, false, CommentRules::Make(&block, nullptr, nullptr));
    open = 1;
    EXPECT_THROW(e.StripComments(text, open, consumed), IndexError);
    EXPECT_EQ(text, "abc");
}

// The production stripper against the literal rules on many random short
// lines, with rule sets chosen so that markers overlap, share bytes, hold
// blanks or are empty.
TEST(StripComments, AgreesWithTheLiteralRulesOnRandomLines) {
    struct RuleSet {
        StringList block;
        StringList appended;
        StringList whole;
    };
    std::vector<RuleSet> sets;
    sets.push_back({{"/* */"}, {"//"}, WholeLine({{"#", 1}})});
    sets.push_back({{"(* *)", "{ }"}, {"//"}, {}});
    sets.push_back({{"{ }", "(* *)", "/* */"}, {"*", "/ /"}, WholeLine({{"(", 2}, {"", 5}})});
    sets.push_back({{"ab", "a a", "// /"}, {"b", ""}, WholeLine({{"a", 1}, {"ba", 3}})});
    sets.push_back({{"/* */", "* *"}, {"* /", "*"}, WholeLine({{"/", 1}, {"*", 0}})});

    const std::string alphabet = "/*(){} ab#\txy";
    std::mt19937 rng(20261222);
    for (auto& s : sets) {
        DupDetector d(5, false, CommentRules::Make(&s.block, &s.appended, &s.whole));
        int untouched = 0;
        for (int round = 0; round < 6000; ++round) {
            std::string line;
            const int len = static_cast<int>(rng() % 32);
            for (int i = 0; i < len; ++i)
                line += alphabet[rng() % alphabet.size()];
            const int rules = d.Rules().BlockStarts() ? d.Rules().BlockStarts()->Count() : 0;
            const int open = static_cast<int>(rng() % static_cast<unsigned>(rules + 1)) - 1;
            const StripOutcome stripped = Strip(d, line, open);
            ASSERT_EQ(stripped, StripByReference(d, line, open))
                << "line \"" << line << "\", open " << open;
            // The quick test that lets translation skip stripping may only
            // say so for lines that stripping leaves alone.
            if (d.NothingToStrip(line, open)) {
                ++untouched;
                ASSERT_EQ(stripped, (StripOutcome{line, open, false}))
                    << "line \"" << line << "\", open " << open;
            }
        }
        EXPECT_GT(untouched, 0);
    }
}

// The same comparison on lines long enough that the production stripper
// looks markers up through its indexes of the line and of the texts handed
// back, rather than by direct search.
TEST(StripComments, AgreesWithTheLiteralRulesOnRandomLongLines) {
    struct RuleSet {
        StringList block;
        StringList appended;
        StringList whole;
    };
    std::vector<RuleSet> sets;
    sets.push_back({{"/* */"}, {"//"}, WholeLine({{"#", 1}})});
    sets.push_back({{"(* *)", "{ }"}, {"//", "#"}, WholeLine({{"x", 3}})});
    sets.push_back({{"{ }", "(* *)", "/* */"}, {"*", "/ /"}, WholeLine({{"(", 2}, {"", 900}})});
    sets.push_back({{"ab", "a a", "// /"}, {"b", ""}, WholeLine({{"a", 1}, {"ba", 3}})});

    const std::vector<std::string> pieces = {"/*", "*/", "(*", "*)", "{", "}", "//", "#",
                                             "/",  "*",  "a",  "b",  " ", "x", "/ /"};
    std::mt19937 rng(31337);
    for (auto& s : sets) {
        DupDetector d(5, false, CommentRules::Make(&s.block, &s.appended, &s.whole));
        for (int round = 0; round < 400; ++round) {
            std::string line;
            const std::size_t target = 500 + rng() % 2500;
            // Dense markers give many levels; sparse ones give long texts.
            const unsigned filler = round % 2 ? 300 : 12;
            while (line.size() < target) {
                if (rng() % 4 == 0) {
                    line += pieces[rng() % pieces.size()];
                } else {
                    line.append(rng() % filler, rng() % 2 ? 'q' : ' ');
                }
            }
            const int rules = d.Rules().BlockStarts() ? d.Rules().BlockStarts()->Count() : 0;
            const int open = static_cast<int>(rng() % static_cast<unsigned>(rules + 1)) - 1;
            const StripOutcome got = Strip(d, line, open);
            const StripOutcome want = StripByReference(d, line, open);
            ASSERT_TRUE(got == want)
                << "round " << round << ", open " << open << ", line size " << line.size();
        }
    }
}

// Texts that deeper levels hand back are long here, so the searches in them
// run on their indexes; each marker is met right at the end of such a text.
TEST(StripComments, LongTextsHandedBackByDeeperLevels) {
    const std::string f(700, 'b');
    StringList block{"(* *)", "{ }"};
    StringList appended{"//", "#"};
    DupDetector d(5, false, CommentRules::Make(&block, &appended, nullptr));
    struct Case {
        std::string in;
        StripOutcome out;
    };
    const Case cases[] = {
        // The deeper level cuts at "//"; the level above finds "#" in what it
        // got back, as the last byte of it, and cuts there.
        {"a{x}" + f + "#//c", {"a " + f, -1, false}},
        {"a{x}" + f + "#" + f + "//c", {"a " + f, -1, false}},
        // "{" is taken after the "(*" comment: its comment ends in the text
        // handed back, at its very last byte.
        {"{ (* x *) " + f + "}", {" ", -1, false}},
        {"{ (* x *) " + f + "} " + f, {"  " + f, -1, false}},
        {"{ (* x *) " + f, {"", 1, true}},
        // Markers at the very end of a long line.
        {"a{" + f + "}", {"a ", -1, false}},
        {"a" + f + "(*", {"a" + f, 0, true}},
        {"a" + f + "//", {"a" + f, -1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 12));
        EXPECT_EQ(Strip(d, c.in), c.out);
        EXPECT_EQ(StripByReference(d, c.in), c.out);
    }
}

std::string Repeat(std::string_view piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

class HugeLines : public ::testing::Test {
protected:
    StringList block{"/* */", "{ }"};
    StringList appended{"//"};
    StringList whole = WholeLine({{"#", 1}});
    DupDetector d{5, false, CommentRules::Make(&block, &appended, &whole)};
};

TEST_F(HugeLines, ManyCommentsAgreeWithTheLiteralRulesAtModerateSize) {
    for (int n : {1, 2, 3, 4, 5, 6, 299, 300}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Strip(d, Repeat("/*", n)), StripByReference(d, Repeat("/*", n)));
        const std::string braces =
            Repeat("{/**/", n) + std::string(static_cast<std::size_t>(n), '}');
        EXPECT_EQ(Strip(d, braces), StripByReference(d, braces));
        EXPECT_EQ(Strip(d, braces), (StripOutcome{" ", -1, false}));
    }
    // "/*/*" holds "*/" in its middle: starts open and close in turn, and
    // every third one is left standing.
    EXPECT_EQ(Strip(d, Repeat("/*", 300)), (StripOutcome{Repeat(" *", 100), -1, false}));
    EXPECT_EQ(Strip(d, Repeat("/*", 301)), (StripOutcome{"", 0, true}));
}

TEST_F(HugeLines, NeitherOverflowNorHang) {
    EXPECT_EQ(Strip(d, Repeat("/*", 100000)), (StripOutcome{"", 0, true}));
    EXPECT_EQ(Strip(d, Repeat("/*", 99999)), (StripOutcome{Repeat(" *", 33333), -1, false}));

    const StripOutcome c = Strip(d, "x" + Repeat("/**/", 250000) + "y");
    EXPECT_EQ(DupDetector::CompactBlanks(c.text), "x y");

    const std::string braces = Repeat("{/**/", 100000) + std::string(100000, '}');
    EXPECT_EQ(Strip(d, braces), (StripOutcome{" ", -1, false}));

    // The block start at the very end opens a comment; the appended marker
    // before it is kept, since block comments are handled first. Compared as
    // a whole so that a failure does not print a megabyte.
    const StripOutcome s = Strip(d, "a" + std::string(1 << 20, '/') + "*");
    EXPECT_TRUE(s == (StripOutcome{"a" + std::string((1 << 20) - 1, '/'), 0, true}));

    std::string junk;
    std::mt19937 rng(7);
    for (int i = 0; i < (1 << 20); ++i)
        junk += static_cast<char>(1 + rng() % 255);
    const StripOutcome j = Strip(d, junk);
    EXPECT_LE(j.text.size(), junk.size());
}

// Rules are looked up through indexes of all markers at once. Large rule
// sets, with repeated markers, markers inside other markers, appended
// markers holding blanks and whole-line rules at columns below 1, must give
// exactly what trying every rule in order gives.
TEST(StripComments, ManyRulesAgreeWithTheLiteralRules) {
    std::mt19937 rng(4099);
    auto word = [&](const std::string& alphabet, std::size_t lo, std::size_t hi) {
        std::string w(lo + rng() % (hi - lo + 1), ' ');
        for (char& c : w)
            c = alphabet[rng() % alphabet.size()];
        return w;
    };
    struct RuleSet {
        StringList block;
        StringList appended;
        StringList whole;
        std::vector<std::string> pieces;  // what the lines are made of
    };
    std::vector<RuleSet> sets(3);
    // Dense: short markers over a few bytes, so most of them occur.
    for (int i = 0; i < 200; ++i)
        sets[0].block.Append(word("ab/*{}", 1, 3) + " " + word("ab/*{}", 1, 3));
    for (int i = 0; i < 100; ++i)
        sets[0].appended.Append(word("ab/ #", 0, 3));
    for (int i = 0; i < 60; ++i)
        sets[0].whole.Append(word("ab#", 0, 2), static_cast<int>(rng() % 14) - 2);
    sets[0].pieces = {"a", "b", "/", "*", "{", "}", " ", "#", "  "};
    // Sparse: thousands of rules that rarely occur around a few that do.
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        sets[1].block.Append(i == 1000      ? "/* */"
                             : i % 400 == 7 ? "/* " + n
                                            : "<" + n + " " + n + ">");
    }
    sets[1].block.Append("{ }");
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        sets[1].appended.Append(i == 700 ? "//" : i % 300 == 5 ? "! " + n : "!" + n + "!");
    }
    for (int i = 0; i < 1000; ++i)
        sets[1].whole.Append(i == 500 ? "C" : "~" + std::to_string(i), i % 30 - 1);
    sets[1].pieces = {"<7", "7>",  "<1407", "1407>", "/*",  "*/", "{",  "}", "!5!", "! 305",
                      "! ", "305", "//",    "C",     "~31", "~2", "x ", " ", "   ", "ab"};

    // Markers inside markers: far more occurrences than bytes, which the
    // stripper serves by trying the rules one by one instead.
    for (int n = 40; n >= 1; --n)
        sets[2].block.Append(std::string(static_cast<std::size_t>(n), 'a') + " " +
                             std::string(static_cast<std::size_t>(n % 3 + 1), 'b'));
    sets[2].block.Append("/* */");
    sets[2].appended.Append("ab");
    sets[2].pieces = {std::string(40, 'a'), "a", "b", "bb", "/*", "*/", " "};

    for (auto& set : sets) {
        DupDetector d(5, false, CommentRules::Make(&set.block, &set.appended, &set.whole));
        for (int round = 0; round < 600; ++round) {
            std::string line;
            const int n = static_cast<int>(rng() % (&set == &sets[2] ? 40 : 24));
            for (int i = 0; i < n; ++i)
                line += set.pieces[rng() % set.pieces.size()];
            const int rules = d.Rules().BlockStarts() ? d.Rules().BlockStarts()->Count() : 0;
            const int open =
                round % 3 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(rules)) : -1;
            ASSERT_EQ(Strip(d, line, open), StripByReference(d, line, open))
                << "line \"" << line << "\", open " << open;
        }
    }

    // A rule set holds copies: lists changed after it was built change
    // nothing, and a set built from the changed lists strips by them.
    StringList block{"/* */"};
    StringList appended{"//", "#"};
    DupDetector d(5, false, CommentRules::Make(&block, &appended, nullptr));
    EXPECT_EQ(Strip(d, "a {b} c # d"), (StripOutcome{"a {b} c ", -1, false}));
    block.Append("{ }");
    appended.Put(1, "c");
    EXPECT_EQ(Strip(d, "a {b} c # d"), (StripOutcome{"a {b} c ", -1, false}));
    DupDetector e(5, false, CommentRules::Make(&block, &appended, nullptr));
    EXPECT_EQ(Strip(e, "a {b} c # d"), (StripOutcome{"a   ", -1, false}));
}

// An appended marker holding a blank can occur only where a block comment
// became the blank, never in the line itself.
TEST(StripComments, AnAppendedMarkerWithABlankMeetsTheBlankOfAComment) {
    StringList block{"/* */"};
    StringList appended{"a b", "x"};
    DupDetector d(5, false, CommentRules::Make(&block, &appended, nullptr));
    const struct {
        const char* in;
        StripOutcome out;
    } cases[] = {
        {"a/*c*/b", {"", -1, true}},
        {"za/*c*/b", {"z", -1, false}},
        {"a/*c*/ b", {"a  b", -1, false}},
        {"a/*c*/b x", {"", -1, true}},  // the first marker in list order decides
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Strip(d, c.in), c.out) << c.in;
        EXPECT_EQ(StripByReference(d, c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace twinscope
