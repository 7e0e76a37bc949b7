/*
 * Turns one source line at a time into a shape, where keywords and operators are kept as text
 * while identifiers, numbers and literals become marks. Lex resets what belongs to a single line
 * and calls Run, which first finishes whatever the previous line left open in the shared
 * ShapeState and then takes tokens up to the end. NextToken chooses a reader from the family's
 * byte table, and the readers share the position i_ and the kind of the previous token, prev_.
 * Since open literals, comments and here-documents travel in the state, lines must come in source
 * order with the same state.
 */
#include "engine/internal/ShapeLexer.h"

#include <array>
#include <utility>

#include "engine/Text.h"

namespace twinscope::shape {

namespace {

// The bytes at which a family's comments (ShapeComments.cpp) and own tokens
// (ShapeFamilyTokens.cpp) begin: their functions take no other byte.
std::string_view FamilyStarts(ShapeFamily family) {
    switch (family) {
        case ShapeFamily::CFamily:
            return "/#\"'`@<";
        case ShapeFamily::Python:
            return "#\"'";
        case ShapeFamily::Shell:
            return "#'\"\\$-<";
        case ShapeFamily::Perl:
            return "#'\"`/<";
        case ShapeFamily::Ruby:
            return "#'\"`/%<";
        case ShapeFamily::Sql:
            return "-/'\"`[$";
        case ShapeFamily::Pascal:
            return "{(/'#$%&";
        case ShapeFamily::Fortran:
            return "!'\".";
        case ShapeFamily::Cobol:
            return "*'\"";  // and every byte of a word (CobolToken)
    }
    return {};
}

// Letters, "_" and bytes from 0x80 (names in UTF-8) everywhere; "$" in the
// C family (JavaScript, PHP) and inside SQL names.
ByteClasses ClassesFor(ShapeFamily family) {
    ByteClasses classes;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const bool letter = IsLetter(c) || c == '_' || c >= 0x80;
        const bool dollar = c == '$';
        // In SQL a "$" can continue a word but not begin one: a$b is one word, while a leading "$"
        // is a family start and goes to FamilyToken first.
        classes.wordStart[c] = letter || (dollar && family == ShapeFamily::CFamily);
        classes.wordChar[c] =
            letter || IsDigit(c) ||
            (dollar && (family == ShapeFamily::CFamily || family == ShapeFamily::Sql));
        // Perl's quote-like operators take any delimiter (PerlQuoteLike).
        classes.afterWord[c] = c == '"' || c == '\'' || family == ShapeFamily::Perl ||
                               (family == ShapeFamily::CFamily && (c == '#' || c == '@'));
        // Every byte of a COBOL word is a family start, so that FamilyToken sees it before Word or
        // Number can split a name such as 1ST-PASS.
        const bool familyStart =
            FamilyStarts(family).find(static_cast<char>(c)) != std::string_view::npos ||
            (family == ShapeFamily::Cobol && (IsAlnum(c) || c >= 0x80));
        using Start = ByteClasses::Start;
        // The order of the tests matters: a byte that is both a family start and a word or digit
        // byte must be offered to Comment and FamilyToken first. NextToken still tries it as a
        // word or number when neither takes it.
        classes.start[c] = IsWhite(c)             ? Start::White
                           : familyStart          ? Start::Family
                           : classes.wordStart[c] ? Start::Word
                           : IsDigit(c)           ? Start::Digit
                                                  : Start::Other;
    }
    return classes;
}

const ByteClasses& ClassesOf(ShapeFamily family) {
    // Built once, on the first call, for all families together. The family's value is the index,
    // so the enumerators must run from 0 to kShapeFamilyCount - 1.
    static const std::array<ByteClasses, kShapeFamilyCount> all = [] {
        std::array<ByteClasses, kShapeFamilyCount> made;
        for (std::size_t f = 0; f < made.size(); ++f)
            made[f] = ClassesFor(static_cast<ShapeFamily>(f));
        return made;
    }();
    return all[static_cast<std::size_t>(family)];
}

}  // namespace

// Holds the line as a view, so its bytes must outlive the lexing. Nothing is read or cleared here;
// Lex does both.
LineLexer::LineLexer(std::string_view line, ShapeFamily family, const Vocabulary& vocabulary,
                     ShapeState& state, LineShape& out, const ShapeOptions& options)
    : s_(line),
      family_(family),
      vocabulary_(vocabulary),
      classes_(ClassesOf(family)),
      state_(state),
      out_(out),
      comments_(options.comments),
      recordShape_(options.shape),
      recordTexts_(options.texts),
      recordSpans_(options.spans) {}

void LineLexer::Lex(std::string_view line) {
    // state_ is left alone on purpose: it carries what is still open from the line before.
    out_.Clear();
    // Everything a line of its own starts afresh (the members after the options).
    s_ = line;
    i_ = 0;
    // Operator needs Start here to tell a "#" that opens the line from one further in.
    prev_ = Prev::Start;
    lastOperator_ = {};
    escapedEnd_ = false;
    regexFailed_ = false;
    bracketFailed_ = false;
    keepNextWord_ = false;
    arithmetic_ = 0;
    // The cached position belongs to the old line; without this reset LastQuote would answer with
    // an index into other text.
    lastQuote_ = std::string_view::npos;
    lastQuoteKnown_ = false;
    Run();
}

void LineLexer::Run() {
    // A here-document comes before everything else, since its lines are not code. When
    // ReadHereDocLine returns false the terminator has been taken and the rest of the line is
    // lexed as usual.
    if (!state_.hereDocs.empty() && ReadHereDocLine())
        return;
    if (state_.literal)
        ContinueLiteral();
    else if (state_.comment)
        ContinueComment();
    else if (comments_ && WholeLinesCommentStart())
        return;
    // Ends only because each step moves i_ forward; Operator takes at least one byte whatever it
    // meets.
    while (!AtEnd(i_))
        NextToken();
}

// Compares the line with the word of the oldest open here-document and returns true when the whole
// line is used up. Where code may follow the word, the byte after it must not be a word byte: with
// the word EOT, "EOT;" ends the document and leaves ";" to be lexed, but "EOTX" is still text.
bool LineLexer::ReadHereDocLine() {
    const ShapeState::HereDoc& doc = state_.hereDocs.front();
    const std::string_view text = StripView(s_);
    const std::size_t wordStart = static_cast<std::size_t>(text.data() - s_.data());
    const std::size_t wordEnd = wordStart + doc.word.size();
    const bool ends =
        doc.rest ? text.starts_with(doc.word) && !IsWordChar(At(wordEnd)) : text == doc.word;
    if (!ends) {
        KeepLiteralText(s_);
        return true;
    }
    KeepLiteralText(s_.substr(wordStart, doc.word.size()));
    i_ = wordEnd;
    // Copied before the erase, because doc refers to the element that is about to go.
    const bool rest = doc.rest;
    state_.hereDocs.erase(state_.hereDocs.begin());
    return !rest;
}

void LineLexer::ContinueLiteral() {
    // Taken out of the state before scanning, so the literal stays open for the next line only if
    // Literal stores it again.
    OpenLiteral lit = std::move(*state_.literal);
    state_.literal.reset();
    // In a continued Fortran literal the leading blanks and one "&" belong to the layout. Skipping
    // them before the call keeps them out of the recorded text.
    if (lit.resumeAfterAmpersand) {
        while (IsWhite(At(i_)) && !AtEnd(i_))
            ++i_;
        if (At(i_) == '&')
            ++i_;
        lit.resumeAfterAmpersand = false;
    }
    Literal(i_, std::move(lit), true);
}

void LineLexer::NextToken() {
    const unsigned char c = At(i_);
    switch (classes_.start[c]) {
        case ByteClasses::Start::White: {
            std::size_t k = i_ + 1;
            while (k < s_.size() && IsWhite(static_cast<unsigned char>(s_[k])))
                ++k;
            i_ = k;
            return;
        }
        case ByteClasses::Start::Word:
            Word();
            return;
        case ByteClasses::Start::Digit:
            Number();
            return;
        case ByteClasses::Start::Family:
            // Comments are tried before tokens because they share first bytes, such as the "/" of
            // a comment and of a division. A byte refused by both falls through to the general
            // tests below.
            if (comments_ && Comment())
                return;
            if (FamilyToken())
                return;
            break;
        case ByteClasses::Start::Other:
            break;
    }
    if (IsWordStart(c)) {
        Word();
        return;
    }
    // A point before a digit opens a number (= .5) except after an operand: in ").5" the point
    // becomes an operator.
    if (IsDigit(c) || (c == '.' && IsDigit(At(i_ + 1)) && prev_ != Prev::Operand)) {
        Number();
        return;
    }
    Operator();
}

void LineLexer::Word() {
    const std::size_t start = i_;
    i_ = WordEnd(i_);
    // Ruby method names may end in "?" or "!" (empty?, save!), never in "!=".
    if (family_ == ShapeFamily::Ruby && (At(i_) == '?' || At(i_) == '!') && At(i_ + 1) != '=')
        ++i_;
    const std::string_view word = s_.substr(start, i_ - start);
    // The table lookup spares most words the call to WordLiteral; only a byte that could open a
    // literal right after the word leads there.
    if (classes_.afterWord[At(i_)] && WordLiteral(start, word))
        return;
    if (keepNextWord_) {
        Keep(word, Prev::Keyword);
        return;
    }
    // After a sigil a word is a variable's name, even "$x" or "@if".
    const std::string_view keyword =
        AfterSigil(start) ? std::string_view() : vocabulary_.Keyword(word);
    // Keeps the table's spelling, not the source's, so that SELECT and Select give the same shape
    // in a case-insensitive vocabulary. The source text goes along as the last argument.
    if (!keyword.empty())
        Keep(keyword, Prev::Keyword, false, word);
    else
        Mark(kIdentifierMark, out_.identifiers, word);
}

bool LineLexer::AfterSigil(std::size_t start) const {
    // At the line's start there is no byte before, and start - 1 would wrap around.
    if (start == 0)
        return false;
    const unsigned char c = At(start - 1);
    switch (family_) {
        case ShapeFamily::Perl:
            return c == '$' || c == '@' || c == '%';
        case ShapeFamily::Ruby:
            return c == '$' || c == '@';
        case ShapeFamily::Shell:
            return c == '$';
        default:
            return false;
    }
}

// COBOL words may begin with a digit and hold hyphens (WS-TOTAL, 1ST-PASS);
// one made of digits alone is a number, with a decimal part when a digit
// follows its point (a point before a blank ends the sentence).
void LineLexer::CobolWord() {
    const std::size_t start = i_;
    bool digitsOnly = true;
    while (!AtEnd(i_)) {
        const unsigned char c = At(i_);
        if (IsAlnum(c) || c == '_' || c >= 0x80) {
            digitsOnly = digitsOnly && IsDigit(c);
            ++i_;
        } else if (c == '-' && IsAlnum(At(i_ + 1))) {
            // A hyphen makes a word even between digits: 12-34 is a name, not a number. One with
            // no letter or digit after it is left for the next token.
            digitsOnly = false;
            ++i_;
        } else {
            break;
        }
    }
    if (digitsOnly) {
        // A comma serves like a point: 3,14 is one number, while in "3, 14" the number ends before
        // the comma.
        if ((At(i_) == '.' || At(i_) == ',') && IsDigit(At(i_ + 1))) {
            ++i_;
            while (IsDigit(At(i_)))
                ++i_;
        }
        Mark(kNumberMark, out_.numbers, s_.substr(start, i_ - start));
        return;
    }
    const std::string_view word = s_.substr(start, i_ - start);
    if (WordLiteral(start, word))
        return;
    const std::string_view keyword = vocabulary_.Keyword(word);
    if (!keyword.empty())
        Keep(keyword, Prev::Keyword, false, word);
    else
        Mark(kIdentifierMark, out_.identifiers, word);
}

// An exponent at k: e or E (also d or D in Fortran), maybe a sign, a digit.
bool LineLexer::ExponentAt(std::size_t k) const {
    const unsigned char c = At(k);
    const bool letter =
        c == 'e' || c == 'E' || (family_ == ShapeFamily::Fortran && (c == 'd' || c == 'D'));
    if (!letter)
        return false;
    // The digit may stand one or two bytes on: in e-9 it is at k + 2, in e9 at k + 1. The "eq" of
    // 1.eq.2 has none and fails.
    const std::size_t digit = (At(k + 1) == '+' || At(k + 1) == '-') ? k + 2 : k + 1;
    return IsDigit(At(digit));
}

// Digits with their base prefix, digit separators ("_", and "'" in C++),
// fraction, exponent and type or kind suffix (0x1F, 1e-9, 1_000, 1.5f, 07L,
// 1.0d0, 1.0_dp, 1'000). A point is taken when a digit follows, or in the
// families that allow "1." when no name or second point follows, so that
// ranges (1..10), method calls (3.times) and Fortran's 1.eq.2 stay apart.
void LineLexer::Number() {
    const std::size_t start = i_;
    bool hex = false;
    bool point = false;
    if (At(i_) == '.') {
        point = true;
        ++i_;
    } else if (At(i_) == '0' && (At(i_ + 1) == 'x' || At(i_ + 1) == 'X')) {
        hex = true;
        i_ += 2;
    }
    const bool fortran = family_ == ShapeFamily::Fortran;
    const bool trailingPoint = family_ == ShapeFamily::CFamily || family_ == ShapeFamily::Python ||
                               fortran || family_ == ShapeFamily::Sql;
    while (!AtEnd(i_)) {
        const unsigned char c = At(i_);
        if (IsAlnum(c) || c == '_') {
            // A sign joins the number only after an exponent letter and before a digit. In hex, e
            // is a digit and p the exponent, so 0x1E+2 is three tokens but 0x1p-3 is one.
            const bool exponent =
                hex ? (c == 'p' || c == 'P')
                    : (c == 'e' || c == 'E' || (fortran && (c == 'd' || c == 'D')));
            ++i_;
            if (exponent && (At(i_) == '+' || At(i_) == '-') && IsDigit(At(i_ + 1)))
                ++i_;
            continue;
        }
        if (c == '.' && !point && !hex) {
            const unsigned char next = At(i_ + 1);
            // ExponentAt lets 1.e5 through, whose e would otherwise look like the start of a name.
            // After one point has been taken, a second ends the number.
            if (IsDigit(next) ||
                (trailingPoint && ((!IsWordChar(next) && next != '.') || ExponentAt(i_ + 1)))) {
                point = true;
                ++i_;
                continue;
            }
        }
        // Needs a letter or digit on both sides, so a quote that opens a character literal after a
        // blank or operator is not swallowed. Looking back is in range, as the first byte was a
        // digit or a point.
        if (c == '\'' && family_ == ShapeFamily::CFamily && IsAlnum(At(i_ + 1)) &&
            IsAlnum(At(i_ - 1))) {
            ++i_;
            continue;
        }
        break;
    }
    Mark(kNumberMark, out_.numbers, s_.substr(start, i_ - start));
}

void LineLexer::Operator() {
    std::size_t length = vocabulary_.OperatorLength(s_.substr(i_));
    // A byte that begins no listed operator is a token by itself, which also guarantees progress
    // on unexpected input.
    if (length == 0)
        length = 1;
    const std::string_view text = s_.substr(i_, length);
    // Read before Keep, which is given the new kind of previous token.
    const bool first = prev_ == Prev::Start;
    i_ += length;
    const char c = text.front();
    // A single closing bracket ends an operand, and what follows is judged accordingly.
    Keep(text,
         (length == 1 && (c == ')' || c == ']' || c == '}')) ? Prev::Operand : Prev::Operator);
    lastOperator_ = text;
    // Tracks how deep the line is in shell arithmetic. The test for zero matters because "))" can
    // also close two nested subshells, which must not drive the count negative.
    if (family_ == ShapeFamily::Shell) {
        if (text == "((" || text == "$((")
            ++arithmetic_;
        else if (text == "))" && arithmetic_ > 0)
            --arithmetic_;
    }
    // Preprocessor directives and annotations keep their word: #include and
    // #define, @Override and @interface are not names a copy renames.
    if (family_ == ShapeFamily::CFamily && length == 1 && ((c == '#' && first) || c == '@'))
        keepNextWord_ = true;
}

// An escape of 0 means that no byte escapes. The closer must not be empty, since ScanLiteral reads
// its first byte.
LineLexer::OpenLiteral LineLexer::Quoted(std::string closer, char escape, bool doubled,
                                         bool spans) {
    OpenLiteral lit;
    lit.closer = std::move(closer);
    lit.escape = escape;
    lit.doubledQuote = doubled;
    lit.spansLines = spans;
    return lit;
}

// Moves i_ past the end of the literal and returns true, or returns false at the line's end with
// nesting, interpolation depth and remaining parts kept in lit, ready to resume. Escapes are
// tested first, so an escaped closer, opener or brace counts for nothing.
bool LineLexer::ScanLiteral(OpenLiteral& lit) {
    escapedEnd_ = false;
    const std::size_t n = s_.size();
    while (i_ < n) {
        const char c = s_[i_];
        if (lit.escape != 0 && c == lit.escape) {
            // An escape as the last byte is noted, so that Literal carries on to the next line
            // even for a literal that may not otherwise span lines.
            if (i_ + 1 >= n) {
                escapedEnd_ = true;
                i_ = n;
                return false;
            }
            i_ += 2;
            continue;
        }
        // Within an interpolation only escapes and braces count. In "#{h["k"]}" the inner quotes
        // do not end the literal; the brace that brings the depth back to 0 does end the
        // interpolation.
        if (lit.interpolationDepth > 0) {
            if (c == '{')
                ++lit.interpolationDepth;
            else if (c == '}')
                --lit.interpolationDepth;
            ++i_;
            continue;
        }
        if (lit.interpolation != 0 && c == lit.interpolation && At(i_ + 1) == '{') {
            lit.interpolationDepth = 1;
            i_ += 2;
            continue;
        }
        // Nested brackets are balanced: after the opening of (a(b)c) the inner "(" raises nesting
        // to 1, the first ")" lowers it to 0 and only the second closes.
        if (lit.opener != 0 && c == lit.opener) {
            ++lit.nesting;
            ++i_;
            continue;
        }
        if (c != lit.closer.front() || !s_.substr(i_).starts_with(lit.closer)) {
            ++i_;
            continue;
        }
        if (lit.nesting > 0) {
            --lit.nesting;
            ++i_;
            continue;
        }
        // A doubled quote is one quote inside the text: 'it''s' is a single literal.
        if (lit.doubledQuote && At(i_ + 1) == static_cast<unsigned char>(c)) {
            i_ += 2;
            continue;
        }
        i_ += lit.closer.size();
        if (lit.partsLeft > 0) {
            --lit.partsLeft;
            if (lit.opener == 0)
                continue;  // s/a/b/: the closer opens the next part
            // The next part brings its own delimiters: for s{a} {b} the blank is skipped and "{"
            // sets a new opener and closer.
            while (i_ < n && IsWhite(At(i_)))
                ++i_;
            const char close = ClosingBracket(At(i_));
            if (close != 0) {
                lit.opener = s_[i_];
                lit.closer.assign(1, close);
                ++i_;
                continue;
            }
            if (i_ >= n)
                return true;  // the second part on a line of its own: not followed
            lit.opener = 0;   // s{a}/b/
            lit.closer.assign(1, s_[i_]);
            ++i_;
            continue;
        }
        if (lit.modifiers)
            while (i_ < n && IsLetter(At(i_)))
                ++i_;
        return true;
    }
    return false;
}

void LineLexer::Literal(std::size_t start, OpenLiteral lit, bool continued) {
    const bool closed = ScanLiteral(lit);
    // Only the first line of a literal becomes a mark; its later lines are kept as text.
    if (continued)
        KeepLiteralText(s_.substr(start, i_ - start));
    else
        Mark(kLiteralMark, out_.literals, s_.substr(start, i_ - start));
    // An unclosed literal is stored only if it may go on; otherwise it ends with its line, so a
    // stray quote does not turn the following lines into text.
    if (closed)
        return;
    if (family_ == ShapeFamily::Fortran && !s_.empty() && s_.back() == '&') {
        lit.resumeAfterAmpersand = true;
        state_.literal = std::move(lit);
    } else if (lit.spansLines || escapedEnd_) {
        state_.literal = std::move(lit);
    }
}

void LineLexer::QuotedName(std::size_t start, char closer, bool doubled) {
    // i_ must already be past the opening quote, or that quote would count as the closer. The
    // scan's result is ignored: an unclosed name simply ends with the line.
    OpenLiteral lit = Quoted(std::string(1, closer), 0, doubled, false);
    ScanLiteral(lit);
    Mark(kIdentifierMark, out_.identifiers, s_.substr(start, i_ - start));
}

void LineLexer::AppendKept(std::string_view text, bool lower) {
    if (!out_.shape.empty())
        out_.shape += ' ';
    // Only a token of one byte can be a control byte: every longer one is a
    // keyword, an operator or a word, all printable.
    if (text.size() > 1 && !lower) {
        out_.shape += text;
        return;
    }
    for (const char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        // Low bytes are written as kEscapeMark and a shifted byte, so a raw kEscapeMark in the
        // source cannot be taken for the start of an escape.
        if (c <= static_cast<unsigned char>(kEscapeMark)) {
            out_.shape += kEscapeMark;
            out_.shape += static_cast<char>(c + 0x40);
        } else if (lower && c >= 'A' && c <= 'Z') {
            out_.shape += static_cast<char>(c + ('a' - 'A'));
        } else {
            out_.shape += raw;
        }
    }
}

void LineLexer::AppendMark(char mark) {
    if (!out_.shape.empty())
        out_.shape += ' ';
    out_.shape += mark;
}

void LineLexer::KeepLiteralText(std::string_view text) {
    // An empty stretch, such as a blank line in a here-document, would add no visible token, so it
    // is marked as a literal instead.
    if (text.empty()) {
        Mark(kLiteralMark, out_.literals, text);
        return;
    }
    // The whole stretch counts as one token, and the counters and spans are kept up even when no
    // shape is wanted.
    ++out_.tokens;
    prev_ = Prev::Operand;
    keepNextWord_ = false;
    if (recordSpans_)
        RecordSpan(text);
    if (!recordShape_)
        return;
    if (!out_.shape.empty())
        out_.shape += ' ';
    for (const char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        // Blanks are escaped too, since a plain space separates tokens: "a b" stays one token, its
        // space written as kEscapeMark and "`" (0x20 + 0x40).
        if (c <= static_cast<unsigned char>(kEscapeMark) || c == ' ') {
            out_.shape += kEscapeMark;
            out_.shape += static_cast<char>(c + 0x40);
        } else {
            out_.shape += raw;
        }
    }
}

std::size_t LineLexer::LastQuote() {
    // Searches the line at most once, however often it is asked; npos is remembered like any other
    // answer.
    if (!lastQuoteKnown_) {
        lastQuote_ = s_.rfind('\'');
        lastQuoteKnown_ = true;
    }
    return lastQuote_;
}

}  // namespace twinscope::shape
