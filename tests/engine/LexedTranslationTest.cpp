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
#include "engine/internal/ImportLines.h"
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

TEST(LexedTranslation, LinesOfTheSameTokensAreOneTextWhateverTheirBlanks) {
    // Blanks between tokens do not count; those inside a literal do, and so
    // do tokens that blanks keep apart ("a+ +b" against "a++b").
    const struct {
        ShapeSyntax syntax;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {ShapeSyntax::Of(L::C), "a=b;", "a = b ;", true},
        {ShapeSyntax::Of(L::C), "f(x,y);", "f( x, y );", true},
        {ShapeSyntax::Of(L::C), "f(x,y);", "f(\tx,  y) ; /* c */", true},
        {ShapeSyntax::Of(L::C), "s = \"a b\";", "s = \"a  b\";", false},
        {ShapeSyntax::Of(L::C), "c = ' ';", "c = '\t';", false},
        {ShapeSyntax::Of(L::C), "x = a+ +b;", "x = a++b;", false},
        {ShapeSyntax::Of(L::Java), "int[] a={1,2};", "int [] a = { 1, 2 };", true},
        {ShapeSyntax::Of(L::Java), "s = \"x  y\";", "s = \"x y\";", false},
        {ShapeSyntax::Of(L::Python), "x=f(a,b)", "x = f( a , b )", true},
        {ShapeSyntax::Of(L::Python), "s = 'a  b'", "s = 'a b'", false},
        {ShapeSyntax::Of(L::JavaScript), "const t=a&&b;", "const t = a && b ;", true},
        {ShapeSyntax::Of(L::JavaScript), "t = `a  ${b}`;", "t = `a ${b}`;", false},
        {ShapeSyntax::Of(L::JavaScript), "r = /a b/;", "r = /a  b/;", false},
        {ShapeSyntax::Of(L::Shell), "a=b", "a = b", true},
        {ShapeSyntax::Of(L::Shell), "echo \"a  b\"", "echo \"a b\"", false},
        {ShapeSyntax::Of(L::Sql), "select a,b from t;", "select a , b from t ;", true},
        {ShapeSyntax::Of(L::Sql), "select 'a  b';", "select 'a b';", false},
        // A control byte is no token: the line is compacted, blanks and all.
        {ShapeSyntax::Of(L::C), "a\x01=b;", "a\x01 = b;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const Translated t = Translate({c.a, c.b}, c.syntax);
        ASSERT_EQ(t.texts.size(), 2u);
        EXPECT_EQ(t.texts[0] == t.texts[1], c.same) << t.texts[0] << " | " << t.texts[1];
    }
    // Tokens one blank apart; a literal over lines keeps its blanks.
    EXPECT_EQ(Translate({"f(x,y);", "s = R\"(", "  a  b", ")\";"}, ShapeSyntax::Of(L::Cpp)).texts,
              (std::vector<std::string>{"f ( x , y ) ;", "s = R\"(", "  a  b", ")\" ;"}));
    EXPECT_EQ(Translate({"a\x01=b;  c"}, ShapeSyntax::Of(L::C)).texts,
              (std::vector<std::string>{"a\x01=b; c"}));
}

TEST(LexedTranslation, PreprocessorDirectivesAreCodeWhereTheLanguageHasThem) {
    // "#" in column 1 is a whole-line comment, as for C-like files: C's and
    // C#'s directives stay code, a "#!" line does not, and in Java or with a
    // family alone every "#" line goes.
    const std::vector<std::string> lines{"#!/bin/run", "#if DEBUG", "  x = 1;", "#  endif",
                                         "#define N 2"};
    const std::vector<std::string> code{"# if DEBUG", "x = 1 ;", "# endif", "# define N 2"};
    EXPECT_EQ(Translate(lines, ShapeSyntax::Of(L::C)).texts, code);
    EXPECT_EQ(Translate(lines, ShapeSyntax::Of(L::CSharp)).texts, code);
    EXPECT_EQ(Translate(lines, ShapeSyntax::Of(L::Java)).texts,
              std::vector<std::string>{"x = 1 ;"});
    EXPECT_EQ(Translate(lines, ShapeSyntax{ShapeFamily::CFamily, std::nullopt}).texts,
              std::vector<std::string>{"x = 1 ;"});
}

TEST(LexedTranslation, ImportLinesOfEachLanguageAreListed) {
    // Per case the lines of one file and which of its entries are imports.
    const struct {
        ShapeLanguage language;
        std::vector<std::string> lines;
        std::vector<int> imports;
    } cases[] = {
        {L::Java,
         {"package a.b;", "import java.util.List;", "import static x.Y.*;", "class A {"},
         {0, 1, 2}},
        {L::Scala, {"package a", "import x.{", "  A, B}", "package object p {"}, {0, 1, 2}},
        {L::Kotlin, {"import a.B", "val importer = 1"}, {0}},
        {L::Go,
         {"package main", "import (", "  \"fmt\"", "  str \"strings\"", ")", "func main() {",
          "import_x := 1"},
         {0, 1, 2, 3, 4}},
        {L::C,
         {"#include <stdio.h>", "#  include \"a.h\"", "#if X", "int include;", "#define A 1"},
         {0, 1}},
        {L::ObjectiveC,
         {"#import <Foundation/Foundation.h>", "@import UIKit;", "@interface A"},
         {0, 1}},
        // Directives, not the statements that dispose of what they name.
        {L::CSharp,
         {"using System;", "global using static System.Math;", "using Map = A.B<int, string>;",
          "using (var r = Open()) {", "using var s = Open();", "using Reader t = Open();",
          "using (r) Go();"},
         {0, 1, 2}},
        {L::Python,
         {"import os, sys", "from a.b import (", "    c,", "    d)", "from x import y, \\", "    z",
          "x = 1", "imported = 2"},
         {0, 1, 2, 3, 4, 5}},
        {L::Rust,
         {"use std::io;", "pub(crate) use a::{", "    b,", "    c::{d, e},", "};",
          "extern crate core;", "fn user() {}", "let used = 1;"},
         {0, 1, 2, 3, 4, 5}},
        {L::Php,
         {"<?php", "use A\\B;", "use C\\{", "  D,", "};", "$f = function() use ($x) {};"},
         {1, 2, 3, 4}},
        {L::JavaScript,
         {"import a from 'a';", "import {", "  b,", "  c,", "} from 'bc';",
          "const d = require('d');", "const { e } = require('e');", "export * from 'f';",
          "export {", "  g,", "} from 'g';", "export { h };", "const i = load('i');",
          "import('j').then(go);", "const k = {", "  l: require('l'),", "};"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {L::TypeScript,
         {"import type { A } from './a';", "import x = require('x');", "let y;"},
         {0, 1}},
        // Languages without an import rule list none.
        {L::Shell, {"import a", "source b.sh"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ShapeLanguageName(c.language)) + ": " + c.lines.front());
        const Translated t = Translate(c.lines, ShapeSyntax::Of(c.language));
        EXPECT_EQ(t.lexed.imports, c.imports);
    }
    // A bracket never closed gives up after a bounded number of lines, so
    // that the rest of the file stays code.
    std::vector<std::string> unclosed{"import (", "  \"a\""};
    unclosed.resize(ImportLines::kMaxLines + 100, "x := 1");
    const Translated t = Translate(unclosed, ShapeSyntax::Of(L::Go));
    EXPECT_EQ(t.lexed.imports.size(), static_cast<std::size_t>(ImportLines::kMaxLines - 1));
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
        EXPECT_EQ(four.lexed.imports, one.lexed.imports);
        EXPECT_LT(one.texts.size(), lines.size());
    }
    // Pieces that begin inside import statements: an import list, and an
    // export list that is an import only by its last line.
    std::vector<std::string> script(40000, "v = w;");
    for (const int start : {16382, 32766}) {
        const char* const statement[] = {start < 20000 ? "import {" : "export {", "  a,", "  b,",
                                         "} from 'ab';"};
        for (int k = 0; k < 4; ++k)
            script[static_cast<std::size_t>(start + k)] = statement[k];
    }
    const Translated one = Translate(script, ShapeSyntax::Of(L::JavaScript), false, false, 1);
    const Translated four = Translate(script, ShapeSyntax::Of(L::JavaScript), false, false, 4);
    EXPECT_EQ(one.lexed.imports,
              (std::vector<int>{16382, 16383, 16384, 16385, 32766, 32767, 32768, 32769}));
    EXPECT_EQ(four.lexed.imports, one.lexed.imports);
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
        {ShapeSyntax::Of(L::Python), {"s = '#' # c"}, {{{8, 11}}}},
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
