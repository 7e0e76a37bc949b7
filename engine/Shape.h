// Shape translation: a line becomes its shape, so that copies which only
// renamed their variables, changed a constant or reworded a message still
// compare equal. The line is a source line whose comments the lexer finds
// (ShapeOptions::comments), or one whose comments marker rules removed.
//
// A small lexer per language family cuts the line into tokens. Keywords,
// operators and punctuation stay as they are (keywords of the case-insensitive
// languages PHP, SQL, Pascal, Fortran and COBOL in lower case); every identifier
// becomes kIdentifierMark, every number kNumberMark and every string or
// character literal (here-documents and the regular expressions of
// JavaScript, TypeScript, Perl and Ruby included) kLiteralMark. The shape holds the tokens
// separated by one blank each, so "a=b+1" and "x = y + 22" have one shape.
//
// The shape is injective in the token sequence: a byte 0x00..0x04 that the
// line itself holds comes out as kEscapeMark followed by the byte plus 0x40,
// so no line can forge a mark, and no kept token holds a blank.
// (A blank in a literal's text is escaped as kEscapeMark and 0x60.)
//
// Constructs that span lines (triple-quoted and raw strings, JavaScript
// template literals and Go raw strings, C# verbatim strings, SQL strings and
// dollar quotes, here-documents, Perl and Ruby quote-like operators, a
// literal continued by a final backslash or, in Fortran, by "&", and with
// ShapeOptions::comments the plain quotes of shell, Perl and Ruby) are carried
// in ShapeState. The part of such a literal that lies on a line counts as one
// token of that line: kLiteralMark on the line that opens it, its text on the
// lines after (blanks and bytes 0x00..0x04 escaped as kEscapeMark and the
// byte plus 0x40), so that the lines of a long string or here-document compare
// as they are written, not as one placeholder each. Any other quoted literal
// still open at the end of a line ends there: a line that marker rules cut
// short ("http:) may reach the lexer with its quote open, and carrying it
// could turn the code of many lines into text.
//
// Comments: asked to (ShapeOptions::comments), the lexer also finds the
// family's comments wherever a token could start, so that a marker inside a
// literal stays text: "//" and "/* */" in the C family ("/* */" nesting in
// Rust, Swift, Kotlin and Scala; PHP's "#" too, but not "#["), "#" in Python,
// Perl (not "$#") and Ruby and at the start of a shell word, Perl's POD and
// Ruby's =begin/=end lines, "--" and "/* */" in SQL, "{ }", "(* *)" and "//"
// in Pascal, "!" in Fortran and "*>" in COBOL. A comment gives no token; its
// place is listed in LineShape::comments, and a block comment left open is
// carried in ShapeState. Without the option every byte is read as code, for
// lines whose comments other rules have already removed.
//
// Limits: every call is linear in the length of the line, whatever its bytes;
// the state never holds more than one open literal or comment and a few
// pending here-document words, each no longer than the line that named it.
//
// Fixed-form column rules (Fortran and COBOL sequence areas and column-6/7
// indicators) are not the lexer's: whole-line comment rules are the caller's,
// and a leading sequence number is a number token like any other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope {

// Families share a lexer; languages of one family differ in their keywords
// and operators only.
enum class ShapeFamily { CFamily, Python, Shell, Perl, Ruby, Sql, Pascal, Fortran, Cobol };
inline constexpr std::size_t kShapeFamilyCount = 9;

enum class ShapeLanguage {
    C,
    Cpp,
    ObjectiveC,
    Java,
    CSharp,
    JavaScript,
    TypeScript,
    Go,
    Rust,
    Swift,
    Kotlin,
    Scala,
    Php,
    Python,
    Shell,
    Perl,
    Ruby,
    Sql,
    Pascal,
    Fortran,
    Cobol,
};
inline constexpr std::size_t kShapeLanguageCount = 21;

inline constexpr char kIdentifierMark = '\x01';
inline constexpr char kNumberMark = '\x02';
inline constexpr char kLiteralMark = '\x03';
inline constexpr char kEscapeMark = '\x04';

ShapeFamily ShapeFamilyOf(ShapeLanguage language);

// The lexer and keywords that read a file: a language, or a whole family
// where the file's name gives the family but not the language.
struct ShapeSyntax {
    ShapeFamily family = ShapeFamily::CFamily;
    std::optional<ShapeLanguage> language;
    static ShapeSyntax Of(ShapeLanguage l) { return {ShapeFamilyOf(l), l}; }
    bool operator==(const ShapeSyntax&) const = default;
};

// The language of a file by its name: the shape language of its row in the
// table of languages (SourceLanguageForFile in engine/SourceLanguages.h).
// nullopt for a name of no row or of a row without a lexer (Make, YAML,
// Natural): the caller then keeps its lines as they are.
std::optional<ShapeLanguage> ShapeLanguageForFile(std::string_view fileName);
std::optional<ShapeFamily> ShapeFamilyForFile(std::string_view fileName);

// Lower-case names for options and messages. Families: "c", "python",
// "shell", "perl", "ruby", "sql", "pascal", "fortran", "cobol". Languages:
// "c", "c++", "objective-c", "java", "c#", "javascript", "typescript", "go",
// "rust", "swift", "kotlin", "scala", "php", then the other families' names.
// The ByName lookups are case-insensitive and give nullopt for any other text.
std::string_view ShapeFamilyName(ShapeFamily family);
std::optional<ShapeFamily> ShapeFamilyByName(std::string_view name);
std::string_view ShapeLanguageName(ShapeLanguage language);
std::optional<ShapeLanguage> ShapeLanguageByName(std::string_view name);

// What one line leaves open for the next. A default-constructed value starts
// a file; one value is carried through the lines of one file in order and
// never shared between files. Its members belong to the lexers.
struct ShapeState {
    // A literal that reached the end of a line unclosed.
    struct OpenLiteral {
        std::string closer;         // what ends it: "\"", "'''", ")xy\"", "\"##", "$tag$"
        char escape = 0;            // '\\' where a backslash escapes the next byte
        bool doubledQuote = false;  // a doubled closer stands for itself ('' in SQL)
        char opener = 0;            // nesting opener of bracketing delimiters ('{' for "}")
        int nesting = 0;            // openers seen and not yet closed
        int partsLeft = 0;          // further delimited parts (Perl s{..}{..}, tr/../../)
        bool modifiers = false;     // letters right after the end belong to it (/re/gi)
        char interpolation = 0;     // '$' or '#' where "${" / "#{" opens code inside it
        int interpolationDepth = 0;
        bool spansLines = false;            // carried even without a final backslash
        bool resumeAfterAmpersand = false;  // Fortran: the next line may begin with "&"
    };
    struct HereDoc {
        std::string word;
        bool rest = false;  // PHP: code may follow the word on the closing line
    };
    // A block comment that reached the end of a line unclosed (only when
    // comments are found).
    struct OpenComment {
        std::string_view closer;  // "*/", "}", "*)"; for a comment of whole lines,
                                  // the word that begins its last line ("=cut")
        std::string_view opener;  // where comments nest: what opens one more
        int depth = 1;            // nesting comments opened and not closed
        bool wholeLines = false;  // Perl's POD, Ruby's =begin
    };
    std::optional<OpenLiteral> literal;
    // Pending here-documents in the order they were opened; the first one is
    // read from the next line on.
    std::vector<HereDoc> hereDocs;
    std::optional<OpenComment> comment;
    // True while a literal or here-document of an earlier line is open.
    bool InsideConstruct() const { return literal.has_value() || !hereDocs.empty(); }
    // True while a block comment of an earlier line is open.
    bool InsideComment() const { return comment.has_value(); }
    // Nothing of an earlier line is open: the next line starts as a file does.
    bool AtRest() const { return !InsideConstruct() && !InsideComment(); }
};

// What a lexer run records besides the token count.
struct ShapeOptions {
    bool comments = false;  // find the family's comments (see above)
    bool shape = true;      // LineShape::shape
    bool texts = true;      // LineShape::identifiers, numbers and literals
    bool spans = false;     // LineShape::tokenSpans
};

// The shape of one line with what the lexer saw in it.
struct LineShape {
    std::string shape;
    int tokens = 0;  // every kept token, mark and literal part counts once
    // Texts in line order: identifiers as written; numbers as written; string
    // and character literals with their quotes, prefixes and modifiers (for
    // a literal spanning lines, the part on this line).
    std::vector<std::string> identifiers;
    std::vector<std::string> numbers;
    std::vector<std::string> literals;
    // With ShapeOptions::comments: the comments of the line as byte ranges
    // [begin, end), in line order and apart from each other. A comment that
    // the line leaves open ends at its end; one open from an earlier line
    // begins at 0.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool operator==(const Span&) const = default;
    };
    std::vector<Span> comments;
    // With ShapeOptions::spans: the bytes of each kept token as written, in
    // line order (a keyword in its own letter case).
    std::vector<Span> tokenSpans;

    void Clear() {
        shape.clear();
        tokens = 0;
        identifiers.clear();
        numbers.clear();
        literals.clear();
        comments.clear();
        tokenSpans.clear();
    }
};

// The shape of line (one translated line, without its line end) in family,
// reading and updating state. For a TranList entry, line is its text from
// column TextStart on. ShapeInto writes into out after clearing it, so that a
// caller walking many lines reuses out's storage. Safe to call from several
// threads at once, each with its own state and out: the keyword tables are
// built once, on first use, and never change.
//
// With a family instead of a language, the keywords and operators are those
// of all its languages: a C file then keeps Go's "map" and PHP's "list" as
// keywords, so renaming such a variable changes the shape. Prefer the
// language where the file name gives it.
LineShape ShapeOf(std::string_view line, ShapeLanguage language, ShapeState& state);
void ShapeInto(std::string_view line, ShapeLanguage language, ShapeState& state, LineShape& out);
LineShape ShapeOf(std::string_view line, ShapeFamily family, ShapeState& state);
void ShapeInto(std::string_view line, ShapeFamily family, ShapeState& state, LineShape& out);
// With the syntax's language where it has one, else its family, recording
// what options ask for (the others record everything and find no comments).
void ShapeInto(std::string_view line, const ShapeSyntax& syntax, ShapeState& state, LineShape& out,
               const ShapeOptions& options);

}  // namespace twinscope
