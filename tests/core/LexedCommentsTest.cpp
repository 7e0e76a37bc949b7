// The built-in language rules find comments through the shape lexers: a
// comment marker inside a literal is text, real comments still go, and the
// lexer knows every marker of the sets it stands in for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileTranslation.h"
#include "core/Languages.h"
#include "core/RuleChoice.h"
#include "engine/Listing.h"
#include "engine/Text.h"

namespace twinscope {
namespace {

// The texts a file keeps under the rules of set (empty: the set of its
// ending), found by the set's lexer or, with markers, by its markers.
std::vector<std::string> Kept(const std::string& file, const std::vector<std::string>& lines,
                              const std::string& set = "", bool markers = false) {
    const Language* language = set.empty() ? LanguageForFile(file) : FindLanguage(set);
    EXPECT_NE(language, nullptr) << file;
    if (language == nullptr)
        return {};
    StringList listing;
    for (const std::string& line : lines)
        listing.Append(line);
    const int textColumn = PrepareListing(listing);
    const FileRules rules{&language->rules, language->name,
                          markers ? std::nullopt : CommentLexerFor(*language, file)};
    LexedEntries lexed;
    const auto d = TranslatePerFile(listing, {}, textColumn, {rules}, 2, 1, lexed);
    std::vector<std::string> kept;
    for (const auto& e : d->TranList.Entries())
        kept.emplace_back(CopyFromView(e.text, d->TextStart));
    return kept;
}

std::vector<std::string> WithoutBlanks(std::vector<std::string> texts) {
    for (std::string& text : texts)
        std::erase(text, ' ');
    return texts;
}

struct Case {
    const char* file;
    std::vector<std::string> lines;
    std::vector<std::string> kept;
};

TEST(LexedComments, MarkersInsideLiteralsAreTextAndCommentsGo) {
    const Case cases[] = {
        // C and C++: strings, characters, raw strings; block comments over
        // lines; preprocessor lines are code, and a comment they open goes on.
        // What is kept is the line's tokens, one blank apart.
        {"a.c",
         {R"(s = "http://x/*y*/"; // note)", R"(c = '/'; d = '"'; /* c */ e = 1;)"},
         {R"(s = "http://x/*y*/" ;)", R"(c = '/' ; d = '"' ; e = 1 ;)"}},
        {"a.c",
         {"a; /* one", "two \" // three", "four */ b;", "#include \"x//y\"", "#define A 1 /* open",
          "still */ int z;"},
         {"a ;", "b ;", "# include \"x//y\"", "# define A 1", "int z ;"}},
        {"a.cpp",
         {R"T(r = R"x(a // b)T", R"T()" still */ )x"; // gone)T",
          R"(q = u8"/*"; f('\'', "\"//");)"},
         {R"T(r = R"x(a // b)T", R"T()" still */ )x" ;)T",
          R"(q = u8"/*" ; f ( '\'' , "\"//" ) ;)"}},
        // C does not nest comments; Rust does, and has raw strings.
        {"a.c", {"/* a /* b */ y */ z;"}, {"y * / z ;"}},
        {"a.rs",
         {"/* a /* b */ still */ x;", R"(let s = r#"a // "b" "#; // c)"},
         {"x ;", R"(let s = r#"a // "b" "# ;)"}},
        // Java text blocks (whose lines keep their blanks) and C# verbatim and
        // interpolated strings.
        {"A.java",
         {"s = \"\"\"", "  /* not a comment */ // nor this", "  \"\"\"; // c"},
         {"s = \"\"\"", "  /* not a comment */ // nor this", "  \"\"\" ;"}},
        {"a.cs",
         {R"(s = @"C:\dir\"; // c)", R"(t = $"{a} // b"; /* c */)"},
         {R"(s = @"C:\dir\" ;)", R"(t = $"{a} // b" ;)"}},
        // JavaScript template literals over lines and regular expressions.
        {"a.js",
         {"t = `a ${b} // c", " still */ `; // x", R"(re = /\/\*/; x = 1; // c)"},
         {"t = `a ${b} // c", " still */ ` ;", R"(re = /\/\*/ ; x = 1 ;)"}},
        // PHP: "#" remarks too, but not "#[" attributes.
        {"a.php",
         {R"($a = "#x"; # c)", "    #[Pure] function f() {} // c"},
         {R"($a = "#x" ;)", "# [ Pure ] function f ( ) { }"}},
        // Python: "#" inside strings and triple quotes over lines.
        {"a.py",
         {R"(s = "a # b"  # c)", "d = '''", "# not a comment", "'''  # c"},
         {R"(s = "a # b")", "d = '''", "# not a comment", "'''"}},
        // Shell: quotes, "#" only at the start of a word, here-documents.
        {"a.sh",
         {R"(sed "s/#.*$//" >expect <<-EOF # c)", "\t# body", "\tEOF", "echo ${#x} a#b 'c # d' # e",
          "# whole"},
         {R"(sed "s/#.*$//" > expect <<- EOF)", "\t# body", "EOF", "echo ${ # x } a # b 'c # d'"}},
        // Perl: $#array, quote-like operators, POD.
        {"a.pl",
         {"my $n = $#list; # c", "s#a#b#; # c", "=head1 NAME", "text;", "=cut", "code;"},
         {"my $ n = $ # list ;", "s#a#b# ;", "code ;"}},
        // Ruby: interpolation and =begin ... =end.
        {"a.rb",
         {R"(puts "#{x} # y" # c)", "=begin", "code;", "=end", "more;"},
         {R"(puts "#{x} # y")", "more ;"}},
        // SQL: doubled quotes and block comments over lines.
        {"a.sql",
         {"select '--x', 'a''/*' -- c", "/* multi", "line */ select 1;"},
         {"select '--x' , 'a''/*'", "select 1 ;"}},
        // Pascal: strings against { } and (* *), which hold each other's markers.
        {"a.pas",
         {"s := '{x}'; { c } t := '(*'; (* d *) // e", "{ a (* b } x;", "(* one", "two } *) y;"},
         {"s := '{x}' ; t := '(*' ;", "x ;", "y ;"}},
        // Fortran: "!" inside strings; fixed form drops its comment lines.
        {"a.f90",
         {R"(print *, "Hello! world" ! c)", "s = 'it''s ! x' ! c"},
         {R"(print * , "Hello! world")", "s = 'it''s ! x'"}},
        {"a.f", {"C comment", "      X = 'A!B' ! c"}, {"X = 'A!B'"}},
        // COBOL: "*>" inside strings; indicator-column comment lines.
        {"a.cob",
         {"IDENTIFICATION DIVISION.", "       DISPLAY \"A *> B\". *> c", "      * whole line",
          "       STOP RUN."},
         {"IDENTIFICATION DIVISION .", "DISPLAY \"A *> B\" .", "STOP RUN ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.lines.front());
        EXPECT_EQ(Kept(c.file, c.lines), c.kept);
    }
}

TEST(LexedComments, AFileOfNoLexerFamilyKeepsTheMarkers) {
    // A Makefile and YAML share the hash-comment set with four lexer
    // families: the set's markers decide, inside quotes too.
    const Language& hash = *FindLanguage("hash-comment");
    EXPECT_FALSE(CommentLexerFor(hash, "Makefile"));
    EXPECT_FALSE(CommentLexerFor(hash, "ci.yml"));
    EXPECT_FALSE(CommentLexerFor(*FindLanguage("natural"), "a.nsp"));
    EXPECT_EQ(Kept("Makefile", {"A = \"#x\" # c", "b: c"}),
              (std::vector<std::string>{"A = \"", "b: c"}));
    // A set of one family reads any file with its family's lexer (--lang
    // c-like on a name of no language); a set of several reads only files of
    // those families.
    EXPECT_EQ(CommentLexerFor(*FindLanguage("c-like"), "x.xyz"),
              (ShapeSyntax{ShapeFamily::CFamily, std::nullopt}));
    EXPECT_EQ(CommentLexerFor(*FindLanguage("c-like"), "x.rs"),
              ShapeSyntax::Of(ShapeLanguage::Rust));
    EXPECT_EQ(CommentLexerFor(hash, "x.rb"), ShapeSyntax::Of(ShapeLanguage::Ruby));
    EXPECT_FALSE(CommentLexerFor(hash, "x.c"));
    EXPECT_EQ(Kept("x.c", {"a = \"#x\"; # c", "b;"}, "hash-comment"),
              (std::vector<std::string>{"a = \"", "b;"}));
}

TEST(LexedComments, OutsideLiteralsTheLexerRemovesWhatTheSetsMarkersRemove) {
    // Every block and appended marker of every set that a lexer stands in
    // for, in the places comments take: the lexer must know them all.
    const char* const filesOf[][5] = {
        {"c-like", "a.c", "a.java", "a.rs", "a.php"},
        {"hash-comment", "a.py", "a.sh", "a.pl", "a.rb"},
        {"sql", "a.sql", nullptr, nullptr, nullptr},
        {"pascal", "a.pas", nullptr, nullptr, nullptr},
        {"fortran", "a.f", nullptr, nullptr, nullptr},
        {"fortran-free", "a.f90", nullptr, nullptr, nullptr},
        {"cobol", "a.cob", nullptr, nullptr, nullptr},
    };
    for (const auto& row : filesOf) {
        const Language& set = *FindLanguage(row[0]);
        std::vector<std::string> lines{"x1 = y1;"};
        if (set.rules.blockCommentRules) {
            StringList starts, ends;
            DupDetector::ParseBlockRules(*set.rules.blockCommentRules, starts, ends);
            for (int k = 0; k < starts.Count(); ++k) {
                const std::string s(starts.Get(k)), e(ends.Get(k));
                lines.push_back("a = 1; " + s + " x " + e + " b = 2;");
                lines.push_back("c = 3; " + s + " open");
                lines.push_back("more " + e + " d = 4;");
            }
        }
        if (set.rules.appendedCommentRules) {
            for (const auto& m : set.rules.appendedCommentRules->Entries()) {
                lines.push_back("e = 5; " + std::string(m.text) + " f");
                lines.push_back(std::string(m.text) + " g");
            }
        }
        for (int f = 1; f < 5 && row[f] != nullptr; ++f) {
            SCOPED_TRACE(std::string(row[0]) + " " + row[f]);
            ASSERT_TRUE(CommentLexerFor(set, row[f]));
            // The lexer's lines are tokens one blank apart, the markers' compacted.
            EXPECT_EQ(WithoutBlanks(Kept(row[f], lines, row[0])),
                      WithoutBlanks(Kept(row[f], lines, row[0], true)));
        }
    }
    // Every set but natural mode has a lexer.
    for (const Language& set : BuiltInLanguages())
        EXPECT_EQ(CommentLexerFor(set, "x").has_value() || set.name == "hash-comment",
                  !set.rules.naturalLanguage)
            << set.name;
}

}  // namespace
}  // namespace twinscope
