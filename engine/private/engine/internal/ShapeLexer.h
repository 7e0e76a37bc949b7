// The lexer behind ShapeOf: one object per line. ShapeLexer.cpp holds what
// every family shares (words, numbers, operators, quoted literals, the
// constructs carried from the previous line); ShapeFamilyTokens.cpp holds
// each family's own literal forms. Private to the engine.
//
// Linear time: the position only moves forward, every literal and regular
// expression is scanned once, and a look-ahead that fails (a "/" that closes
// no regular expression, a "[" that closes no SQL name) is not tried again on
// the same line.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Shape.h"
#include "engine/Text.h"
#include "engine/internal/ShapeVocabulary.h"

namespace twinscope::shape {

constexpr bool IsAlnum(unsigned char c) {
    return IsLetter(c) || IsDigit(c);
}

// The closing partner of a bracketing delimiter, 0 for any other byte.
constexpr char ClosingBracket(unsigned char open) {
    switch (open) {
        case '(':
            return ')';
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        default:
            return 0;
    }
}

// Which bytes begin and continue a word in a family (COBOL's hyphens and
// Ruby's final "?" and "!" are handled where words are read), and which may
// begin one of the family's comments or own tokens: any other byte goes
// straight to the shared rules.
struct ByteClasses {
    // What a token that begins with the byte may be, in the order tried.
    enum class Start : unsigned char {
        White,
        Family,  // Comment() or FamilyToken() may take it; else as Other
        Word,
        Digit,
        Other,  // a number after a point, or an operator
    };
    std::array<bool, 256> wordStart{};
    std::array<bool, 256> wordChar{};
    std::array<Start, 256> start{};
    std::array<bool, 256> afterWord{};  // WordLiteral() may take a word followed by it
};

class LineLexer {
public:
    LineLexer(std::string_view line, ShapeFamily family, const Vocabulary& vocabulary,
              ShapeState& state, LineShape& out, const ShapeOptions& options = {});
    void Run();
    // Clears out and lexes the next line of the same file with the same
    // state: a caller walking many lines keeps one lexer.
    void Lex(std::string_view line);

private:
    using OpenLiteral = ShapeState::OpenLiteral;

    // What the last token was, for the choices that depend on it ("/" as a
    // regular expression or a division, "[" as an SQL name or a subscript).
    enum class Prev : unsigned char { Start, Operand, Operator, Keyword };

    // --- lines inside constructs of earlier lines ---
    bool ReadHereDocLine();  // true when the whole line belongs to the here-document
    void ContinueLiteral();
    void ContinueComment();

    // --- comments (ShapeComments.cpp) ---
    // A comment of the family at i_: read to its end or the line's, listed.
    bool Comment();
    void LineComment();
    void BlockComment(std::string_view opener, std::string_view closer, bool nests);
    // Reads the open comment's body from i_; it began at start.
    void CommentBody(std::size_t start);
    // Perl's POD and Ruby's =begin open at the start of a line.
    bool WholeLinesCommentStart();
    void ListComment(std::size_t begin, std::size_t end);

    // --- tokens ---
    void NextToken();
    bool FamilyToken();                                          // ShapeFamilyTokens.cpp
    bool WordLiteral(std::size_t start, std::string_view word);  // ShapeFamilyTokens.cpp
    void Word();
    void CobolWord();
    void Number();
    bool ExponentAt(std::size_t k) const;
    void Operator();

    // --- family forms (ShapeFamilyTokens.cpp) ---
    bool CToken();
    bool PythonToken();
    void PythonString(std::size_t start);
    bool ShellToken();
    // Shell, Perl, Ruby: whether a plain quote opened just before i_ is carried
    // to the next line when it stays open there.
    bool QuoteSpansLines() const;
    bool PerlToken();
    bool RubyToken();
    bool SqlToken();
    bool PascalToken();
    bool FortranToken();
    bool CobolToken();
    void CString(std::size_t start);
    bool CharOrLifetime();
    bool PerlQuoteLike(std::size_t start, std::string_view word);
    bool RubyPercentLiteral();
    bool Regex();
    // A here-document opened by introducer at i_ ("<<", "<<-", "<<~", "<<<").
    bool HereDoc(std::size_t introducer, bool blanksBeforeWord, bool rest);
    // flagged: the introducer has a third byte ("~" or "-").
    bool ScriptHereDoc(bool flagged);

    // --- shared helpers ---
    // Scans the body of lit from i_; true when it closed on this line.
    bool ScanLiteral(OpenLiteral& lit);
    // A literal whose opener runs from start to i_: scans it, records it and
    // carries it to the next line when it stays open and may span lines.
    // continued: the literal is one an earlier line opened; its part on this
    // line is kept as text (KeepLiteralText), not as a placeholder.
    void Literal(std::size_t start, OpenLiteral lit, bool continued = false);
    // The part of a literal or here-document on a line that an earlier line
    // opened: one token holding its text, blanks and control bytes escaped.
    void KeepLiteralText(std::string_view text);
    // A literal scanned as a name (SQL "name"): the same scan, an identifier.
    void QuotedName(std::size_t start, char closer, bool doubled);
    // written: the token's bytes in the line where text is not (a keyword
    // from the table); empty when text is those bytes.
    void Keep(std::string_view text, Prev prev, bool lower = false, std::string_view written = {}) {
        ++out_.tokens;
        prev_ = prev;
        keepNextWord_ = false;
        if (recordSpans_)
            RecordSpan(written.empty() ? text : written);
        if (recordShape_)
            AppendKept(text, lower);
    }
    void Mark(char mark, std::vector<std::string>& texts, std::string_view text) {
        ++out_.tokens;
        prev_ = Prev::Operand;
        keepNextWord_ = false;
        if (recordSpans_)
            RecordSpan(text);
        if (recordShape_)
            AppendMark(mark);
        if (recordTexts_)
            texts.emplace_back(text);
    }
    void RecordSpan(std::string_view written) {
        const auto begin = static_cast<std::size_t>(written.data() - s_.data());
        out_.tokenSpans.push_back({begin, begin + written.size()});
    }
    // The shape's part of Keep and Mark.
    void AppendKept(std::string_view text, bool lower);
    void AppendMark(char mark);

    bool AtEnd(std::size_t k) const { return k >= s_.size(); }
    unsigned char At(std::size_t k) const {
        return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0;
    }
    bool IsWordStart(unsigned char c) const { return classes_.wordStart[c]; }
    bool IsWordChar(unsigned char c) const { return classes_.wordChar[c]; }
    // The end of the word bytes from k on (a local index: a member one
    // would be stored back at every byte, since the line's bytes may alias it).
    std::size_t WordEnd(std::size_t k) const {
        const std::size_t n = s_.size();
        while (k < n && classes_.wordChar[static_cast<unsigned char>(s_[k])])
            ++k;
        return k;
    }
    bool AfterSigil(std::size_t start) const;
    bool RegexAllowed() const { return prev_ != Prev::Operand && !regexFailed_; }
    std::size_t LastQuote();

    static OpenLiteral Quoted(std::string closer, char escape, bool doubled, bool spans);

    std::string_view s_;
    std::size_t i_ = 0;
    ShapeFamily family_;
    const Vocabulary& vocabulary_;
    const ByteClasses& classes_;
    ShapeState& state_;
    LineShape& out_;
    bool comments_;
    bool recordShape_;
    bool recordTexts_;
    bool recordSpans_;
    Prev prev_ = Prev::Start;
    std::string_view lastOperator_;
    bool escapedEnd_ = false;     // the last literal scan ended on an escape byte
    bool regexFailed_ = false;    // a "/" found no end on this line
    bool bracketFailed_ = false;  // an SQL "[" found no "]" on this line
    bool keepNextWord_ = false;   // C family: word after a leading "#" or an "@"
    int arithmetic_ = 0;          // shell: "((" opened and not closed on this line
    std::size_t lastQuote_ = std::string_view::npos;
    bool lastQuoteKnown_ = false;
};

}  // namespace twinscope::shape
