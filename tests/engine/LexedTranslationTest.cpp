// TranslateLexed: comments found by a shape lexer, whole-line rules where a
// line starts outside every construct, token counts and shapes of the same
// pass, one result however the file is cut into pieces, and linear time on
// hostile lines.
#include "engine/LexedTranslation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/EngineJobs.h"
#include "engine/Listing.h"
#include "engine/Shape.h"
#include "engine/Text.h"
#include "tests/support/ShapeCheck.h"

namespace twinscope {
namespace {

using L = ShapeLanguage;

struct Translated {
    std::vector<std::string> texts;  // from TextStart on
    LexedEntries lexed;
    std::vector<std::string> shapes;  // lexed's
};

// Lines of one file under the lexer of syntax and, as for C-like files, "#"
// in column 1 as a whole-line comment.
Translated Translate(const std::vector<std::string>& lines, const ShapeSyntax& syntax,
                     bool firstRowAsText = false, bool withShapes = true,
                     int jobs = HardwareJobs()) {
    StringList listing;
    for (const std::string& line : lines)
        listing.Append(line);
    const int textColumn = PrepareListing(listing);
    StringList wholeLine;
    wholeLine.Append("#", 1);
    DupDetector d(2, false, CommentRules::Make(nullptr, nullptr, &wholeLine));
    d.Jobs = jobs;
    Translated t;
    t.lexed.withShapes = withShapes;
    TranslateLexed(d, textColumn, listing, 0, -1, syntax, firstRowAsText, t.lexed);
    EXPECT_EQ(d.LineCount, d.TranList.Count());
    EXPECT_EQ(t.lexed.tokens.size(), static_cast<std::size_t>(d.TranList.Count()));
    for (const auto& e : d.TranList.Entries())
        t.texts.emplace_back(CopyFromView(e.text, d.TextStart));
    for (const auto& e : t.lexed.shapes.Entries())
        t.shapes.emplace_back(e.text);
    return t;
}

TEST(LexedTranslation, WholeLineRulesApplyOnlyToLinesThatStartOutsideConstructs) {
    // Java has no preprocessor: its "#" lines are the rule's.
    const Translated t = Translate(
        {
            "#x <a.h> /* a comment that",
            "   goes on */ int a;",
            "s = \"\"\"",
            "#not a directive",
            "\"\"\";",
            "#y S \"unclosed",
            "int b;",
        },
        ShapeSyntax::Of(L::Java));
    EXPECT_EQ(t.texts, (std::vector<std::string>{"int a ;", "s = \"\"\"", "#not a directive",
                                                 "\"\"\" ;", "int b ;"}));
}

TEST(LexedTranslation, TokensAndShapesComeFromTheLinesWithoutTheirComments) {
    const Translated t = Translate({"total = values[i] * 2; // doubled", "/* one */ return x;"},
                                   ShapeSyntax::Of(L::C));
    EXPECT_EQ(t.texts, (std::vector<std::string>{"total = values [ i ] * 2 ;", "return x ;"}));
    EXPECT_EQ(t.lexed.tokens, (std::vector<int>{9, 3}));
    ShapeState state;
    EXPECT_EQ(t.shapes.front(), ShapeOf("total = values[i] * 2;", L::C, state).shape);
    // Without shapes the counts stay.
    const Translated counts =
        Translate({"total = values[i] * 2; // doubled", "/* one */ return x;"},
                  ShapeSyntax::Of(L::C), false, false);
    EXPECT_EQ(counts.lexed.tokens, t.lexed.tokens);
    EXPECT_TRUE(counts.lexed.shapes.Empty());
}

TEST(LexedTranslation, AHeaderRowIsTakenAsItIs) {
    // A joined listing's header names its file; a name with a marker in it
    // opens no comment.
    const Translated t = Translate({"0   src/x/*y.c", "int a; // c"}, ShapeSyntax::Of(L::C), true);
    EXPECT_EQ(t.texts, (std::vector<std::string>{"0 src/x/*y.c", "int a ;"}));
    EXPECT_EQ(t.lexed.tokens, (std::vector<int>{LexedEntries::kNotLexed, 3}));
    EXPECT_EQ(t.shapes,
              (std::vector<std::string>{"", std::string("int ") + kIdentifierMark + " ;"}));
}

TEST(LexedTranslation, PiecesOnThreadsGiveTheResultOfOnePass) {
    // Long enough for several pieces, with comments, raw strings and
    // here-documents that run across the places where pieces begin.
    std::mt19937 random(7);
    std::vector<std::string> lines;
    const char* const forms[] = {"/* open", "close */ x;", "s = R\"(",
                                 ")\";",    "a = 1; // c", "#define X /* y",
                                 "t = `",   "`;",          "p(\"/*\");"};
    for (int k = 0; k < 70000; ++k)
        lines.emplace_back(k % 9 == 0 ? forms[random() % std::size(forms)]
                                      : "v" + std::to_string(random() % 50) + " = w;");
    // Pieces are 16384 lines: the second begins inside a comment, the third
    // inside a raw string.
    lines[16383] = "/* open";
    lines[16390] = "close */ x;";
    for (int k = 16384; k < 16390; ++k)
        lines[static_cast<std::size_t>(k)] = "in the comment";
    lines[32767] = "s = R\"(";
    lines[32768] = "raw";
    lines[32769] = ")\";";
    for (const ShapeSyntax syntax : {ShapeSyntax::Of(L::Cpp), ShapeSyntax::Of(L::JavaScript)}) {
        const Translated one = Translate(lines, syntax, false, true, 1);
        const Translated four = Translate(lines, syntax, false, true, 4);
        EXPECT_EQ(four.texts, one.texts);
        EXPECT_EQ(four.lexed.tokens, one.lexed.tokens);
        EXPECT_EQ(four.shapes, one.shapes);
        EXPECT_LT(one.texts.size(), lines.size());
    }
}

TEST(LexedComments, EachFamilyFindsItsCommentsAndCarriesOpenOnes) {
    struct Case {
        ShapeSyntax syntax;
        std::vector<std::string> lines;
        std::vector<std::vector<LineShape::Span>> comments;  // per line
    } cases[] = {
        {ShapeSyntax::Of(L::C), {"a /* b */ c // d"}, {{{2, 9}, {12, 16}}}},
        {ShapeSyntax::Of(L::Rust),
         {"/* a /* b */", "c */ d /* e */"},
         {{{0, 12}}, {{0, 4}, {7, 14}}}},
        {ShapeSyntax::Of(L::Php), {"a; # b", "#[A] c;"}, {{{3, 6}}, {}}},
        {ShapeSyntax::Of(L::Shell), {"echo a#b ${#c} $# ;# d"}, {{{19, 22}}}},
        {ShapeSyntax::Of(L::Perl),
         {"$n = $#a; # c", "=pod", "x", "=cut", "y;"},
         {{{10, 13}}, {{0, 4}}, {{0, 1}}, {{0, 4}}, {}}},
        {ShapeSyntax::Of(L::Ruby),
         {"=begin", "x", "=end", "y # z"},
         {{{0, 6}}, {{0, 1}}, {{0, 4}}, {{2, 5}}}},
        {ShapeSyntax::Of(L::Sql), {"a -- b", "/* c", "d */ e"}, {{{2, 6}}, {{0, 4}}, {{0, 4}}}},
        {ShapeSyntax::Of(L::Pascal), {"{ a (* } b (* { *) c // d"}, {{{0, 8}, {11, 18}, {21, 25}}}},
        {ShapeSyntax::Of(L::Fortran), {"a = 'b!' ! c"}, {{{9, 12}}}},
        {ShapeSyntax::Of(L::Cobol), {"DISPLAY '*>' *> x"}, {{{13, 17}}}},
    };
    for (const Case& c : cases) {
        ShapeState state;
        LineShape shape;
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            ShapeInto(c.lines[k], c.syntax, state, shape, ShapeOptions{true, true, true});
            EXPECT_EQ(shape.comments, c.comments[k]) << c.lines[k];
            EXPECT_EQ(testing::ShapeDefect(shape), "") << c.lines[k];
        }
        EXPECT_TRUE(state.AtRest()) << c.lines.front();
    }
    // Without the option a marker is code, as before.
    ShapeState state;
    EXPECT_EQ(ShapeOf("a // b", L::C, state).tokens, 4);
    EXPECT_TRUE(ShapeOf("a // b", L::C, state).comments.empty());
}

TEST(LexedComments, HostileLinesGiveOrderedCommentsInBoundedTime) {
    const std::size_t mb = 1 << 20;
    std::string binary(mb, '\0');
    std::mt19937 random(11);
    for (char& c : binary)
        c = static_cast<char>(random());
    const std::vector<std::string> lines = {
        std::string(mb, '"'),
        "/*" + std::string(mb, '/'),
        [&] {
            std::string s;
            while (s.size() < mb)
                s += "/* /* */ ";
            return s;
        }(),
        [&] {
            std::string s;
            while (s.size() < mb)
                s += "'a\" #{ ( *) <<E -- ";
            return s;
        }(),
        binary,
    };
    for (int f = 0; f < static_cast<int>(kShapeLanguageCount); ++f) {
        const ShapeSyntax syntax = ShapeSyntax::Of(static_cast<ShapeLanguage>(f));
        ShapeState state;
        LineShape shape;
        for (const std::string& line : lines) {
            ShapeInto(line, syntax, state, shape, ShapeOptions{true, false, false});
            std::size_t end = 0;
            for (const LineShape::Span& s : shape.comments) {
                EXPECT_LE(end, s.begin);
                EXPECT_LT(s.begin, s.end);
                EXPECT_LE(s.end, line.size());
                end = s.end;
            }
        }
    }
    // No time is asserted (speed is measured in bench/): 21 languages × 5 MB
    // take well under a second when linear, and hours when not, which the
    // test timeout reports.
}

}  // namespace
}  // namespace twinscope
