// Each family's own literal forms: quotes and their escapes, raw and
// triple-quoted strings, prefixed literals, here-documents, regular
// expressions and quote-like operators. A function returns false when the
// byte at i_ starts none of them, and the shared rules (word, number,
// operator) take over.
#include <array>
#include <utility>

#include "engine/Text.h"
#include "engine/internal/ShapeLexer.h"

namespace twinscope::shape {

namespace {

// C++ allows 16 bytes of raw-string delimiter; more reads as no raw string.
constexpr std::size_t kMaxRawDelimiter = 16;
// More pending here-documents than this on one line are read as operators.
constexpr std::size_t kMaxPendingHereDocs = 16;

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    for (const std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

bool OneOfIgnoringCase(std::string_view word, std::initializer_list<std::string_view> words) {
    for (const std::string_view w : words)
        if (SameTextIgnoringCase(word, w))
            return true;
    return false;
}

}  // namespace

bool LineLexer::FamilyToken() {
    switch (family_) {
        case ShapeFamily::CFamily:
            return CToken();
        case ShapeFamily::Python:
            return PythonToken();
        case ShapeFamily::Shell:
            return ShellToken();
        case ShapeFamily::Perl:
            return PerlToken();
        case ShapeFamily::Ruby:
            return RubyToken();
        case ShapeFamily::Sql:
            return SqlToken();
        case ShapeFamily::Pascal:
            return PascalToken();
        case ShapeFamily::Fortran:
            return FortranToken();
        case ShapeFamily::Cobol:
            return CobolToken();
    }
    return false;
}

// --- C family ---

bool LineLexer::CToken() {
    const std::size_t start = i_;
    switch (At(i_)) {
        case '"':
            CString(start);
            return true;
        case '\'':
            return CharOrLifetime();
        case '`': {
            // JavaScript template literals and Go raw strings span lines.
            ++i_;
            OpenLiteral lit = Quoted("`", '\\', false, true);
            lit.interpolation = '$';
            Literal(start, std::move(lit));
            return true;
        }
        case '@':
            if (At(i_ + 1) != '"')
                return false;
            // C# verbatim string: "" for a quote, no escapes, spans lines.
            i_ += 2;
            Literal(start, Quoted("\"", 0, true, true));
            return true;
        case '#': {
            // Swift raw strings: #"..."#, ##"..."##, #"""..."""#.
            std::size_t k = i_;
            while (At(k) == '#')
                ++k;
            if (At(k) != '"')
                return false;
            const std::string hashes(k - i_, '#');
            const bool triple = s_.substr(k).starts_with("\"\"\"");
            i_ = k + (triple ? 3 : 1);
            Literal(start, Quoted((triple ? "\"\"\"" : "\"") + hashes, 0, false, triple));
            return true;
        }
        case '<':
            if (!s_.substr(i_).starts_with("<<<"))
                return false;
            return HereDoc(3, true, true);  // PHP here- and nowdoc
        case '/':
            return vocabulary_.Forms().regexLiterals && Regex();
        default:
            return false;
    }
}

// A string whose prefix (u8, L, C#'s $) runs from start to the quote at i_.
void LineLexer::CString(std::size_t start) {
    if (s_.substr(i_).starts_with("\"\"\"")) {
        // Java text blocks, Kotlin, Swift, Scala and C# raw strings.
        i_ += 3;
        Literal(start, Quoted("\"\"\"", '\\', false, true));
        return;
    }
    ++i_;
    OpenLiteral lit = Quoted("\"", '\\', false, false);
    lit.interpolation = '$';  // Kotlin "${a["k"]}"
    Literal(start, std::move(lit));
}

// 'x', '\n', 'ab' are literals; Rust's lifetimes and labels ('a, 'static,
// 'outer:) are a quote and a name. A quote followed by a name that no quote
// closes is a lifetime where the name is followed by what follows lifetimes,
// comes after "&" or "<", or no later quote on the line could close it.
bool LineLexer::CharOrLifetime() {
    const std::size_t start = i_;
    if (IsLetter(At(i_ + 1)) || At(i_ + 1) == '_') {
        std::size_t k = i_ + 1;
        while (!AtEnd(k) && IsWordChar(At(k)))
            ++k;
        if (At(k) != '\'') {
            const unsigned char after = At(k);
            const bool lifetime =
                AtEnd(k) || after == '>' || after == ',' || after == ':' || after == ';' ||
                after == ')' ||
                (prev_ == Prev::Operator && (lastOperator_ == "&" || lastOperator_ == "<")) ||
                LastQuote() <= i_;
            if (lifetime) {
                ++i_;
                Keep("'", Prev::Operator, false, s_.substr(start, 1));
                return true;
            }
        }
    }
    ++i_;
    Literal(start, Quoted("'", '\\', false, false));
    return true;
}

// A "/" where an operand is expected starts a regular expression when it
// closes on this line ("[...]" classes may hold "/"); otherwise it is an
// operator, and no later "/" of the line is tried again.
bool LineLexer::Regex() {
    if (!RegexAllowed() || At(i_ + 1) == '/' || At(i_ + 1) == '=' || AtEnd(i_ + 1))
        return false;
    const std::size_t start = i_;
    std::size_t k = i_ + 1;
    bool inClass = false;
    while (!AtEnd(k)) {
        const unsigned char c = At(k);
        if (c == '\\') {
            k += 2;
            continue;
        }
        if (c == '[')
            inClass = true;
        else if (c == ']')
            inClass = false;
        else if (c == '/' && !inClass)
            break;
        ++k;
    }
    if (AtEnd(k)) {
        regexFailed_ = true;
        return false;
    }
    ++k;
    while (IsLetter(At(k)))
        ++k;
    i_ = k;
    Mark(kLiteralMark, out_.literals, s_.substr(start, i_ - start));
    return true;
}

// introducer: the length of "<<", "<<-", "<<~" or "<<<" at i_. The word
// may be quoted ('EOF', "EOF") or, in shell, escaped (\EOF); the
// here-document's lines start with the next line and end with a line holding
// the word alone (with rest: beginning with the word, as PHP allows code after it).
bool LineLexer::HereDoc(std::size_t introducer, bool blanksBeforeWord, bool rest) {
    std::size_t k = i_ + introducer;
    if (blanksBeforeWord)
        while (!AtEnd(k) && IsWhite(At(k)))
            ++k;
    const std::size_t wordStart = k;
    char quote = 0;
    if (At(k) == '\'' || At(k) == '"') {
        quote = static_cast<char>(At(k));
        ++k;
    } else if (family_ == ShapeFamily::Shell && At(k) == '\\') {
        ++k;
    }
    const std::size_t nameStart = k;
    if (!(IsLetter(At(k)) || At(k) == '_'))
        return false;
    while (!AtEnd(k) && (IsAlnum(At(k)) || At(k) == '_'))
        ++k;
    const std::size_t nameEnd = k;
    if (quote != 0) {
        if (At(k) != static_cast<unsigned char>(quote))
            return false;
        ++k;
    }
    if (state_.hereDocs.size() >= kMaxPendingHereDocs)
        return false;
    Keep(s_.substr(i_, introducer), Prev::Operator);
    i_ = k;
    Mark(kLiteralMark, out_.literals, s_.substr(wordStart, k - wordStart));
    state_.hereDocs.push_back({std::string(s_.substr(nameStart, nameEnd - nameStart)), rest});
    return true;
}

// --- Python ---

bool LineLexer::PythonToken() {
    if (At(i_) != '"' && At(i_) != '\'')
        return false;
    PythonString(i_);
    return true;
}

// A string whose prefix (r, b, f, rb, ...) runs from start to the quote at i_.
void LineLexer::PythonString(std::size_t start) {
    const char quote = s_[i_];
    const std::string triple(3, quote);
    if (s_.substr(i_).starts_with(triple)) {
        i_ += 3;
        Literal(start, Quoted(triple, '\\', false, true));
    } else {
        ++i_;
        Literal(start, Quoted(std::string(1, quote), '\\', false, false));
    }
}

// --- shell ---

// Plain quotes of shell, Perl and Ruby span lines where the lexer finds the
// comments itself, so that the lines it reads are whole: a "<<EOF" or a "#"
// on a later line of the string is text. Where marker rules have cut the
// lines ("${#list[@]}", '^#' and "#{name}" cut short), a quote carried from
// such a line would turn the code of the following lines into text, and
// quotes end with the line (unless a backslash continues it). A quote that
// is the last byte of its line opens a quoted script argument (a test body,
// sh -c '...'): it ends there too, and the script's lines are read as code,
// where the shell's '\'' stands for a quote.
bool LineLexer::QuoteSpansLines() const {
    if (!comments_)
        return false;
    for (std::size_t k = i_; k < s_.size(); ++k)
        if (!IsWhite(At(k)))
            return true;
    return false;
}

bool LineLexer::ShellToken() {
    const std::size_t start = i_;
    const unsigned char c = At(i_);
    switch (c) {
        case '\'':
            if (s_.substr(i_).starts_with("'\\''")) {
                i_ += 4;
                Mark(kLiteralMark, out_.literals, s_.substr(start, 4));
                return true;
            }
            ++i_;
            Literal(start, Quoted("'", 0, false, QuoteSpansLines()));
            return true;
        case '"':
            ++i_;
            Literal(start, Quoted("\"", '\\', false, QuoteSpansLines()));
            return true;
        case '\\':
            // An escaped byte (\", \', \$) is a byte of a word.
            if (At(i_ + 1) <= ' ')
                return false;
            i_ += 2;
            Keep(s_.substr(start, 2), Prev::Operand);
            return true;
        case '$':
            if (At(i_ + 1) == '\'') {  // $'...': ANSI-C quoting, with escapes
                i_ += 2;
                Literal(start, Quoted("'", '\\', false, QuoteSpansLines()));
                return true;
            }
            if (At(i_ + 1) == '"') {  // $"...": translated string
                i_ += 2;
                Literal(start, Quoted("\"", '\\', false, QuoteSpansLines()));
                return true;
            }
            return false;
        case '-': {
            // Options and test operators (-f, -eq, --verbose) keep their text.
            if (start > 0 && !IsWhite(At(start - 1)))
                return false;
            std::size_t k = i_ + 1;
            if (At(k) == '-')
                ++k;
            if (!IsLetter(At(k)))
                return false;
            while (!AtEnd(k) && (IsAlnum(At(k)) || At(k) == '-' || At(k) == '_'))
                ++k;
            i_ = k;
            Keep(s_.substr(start, k - start), Prev::Operand);
            return true;
        }
        case '<':
            if (At(i_ + 1) != '<' || At(i_ + 2) == '<' || arithmetic_ > 0)
                return false;
            return HereDoc(At(i_ + 2) == '-' ? 3 : 2, true, false);
        default:
            return false;
    }
}

// --- Perl ---

bool LineLexer::PerlToken() {
    const std::size_t start = i_;
    switch (At(i_)) {
        case '\'':
        case '"':
        case '`':
            ++i_;
            Literal(start, Quoted(std::string(1, s_[start]), '\\', false, QuoteSpansLines()));
            return true;
        case '/':
            return Regex();
        case '<':
            return ScriptHereDoc(At(i_ + 2) == '~');
        default:
            return false;
    }
}

// Perl and Ruby: <<EOS, <<~EOS (Ruby also <<-EOS), <<"EOS", <<'EOS'. The word
// follows the introducer at once and is quoted or begins with a capital or
// "_", and "<<" is not glued to an operand: "x << y", "a<<b" and the
// "C<<name>>" of documentation stay shifts.
bool LineLexer::ScriptHereDoc(bool flagged) {
    if (At(i_ + 1) != '<')
        return false;
    if (prev_ == Prev::Operand && !(i_ > 0 && IsWhite(At(i_ - 1))))
        return false;
    const std::size_t introducer = flagged ? 3 : 2;
    const unsigned char first = At(i_ + introducer);
    if (!((first >= 'A' && first <= 'Z') || first == '_' || first == '\'' || first == '"'))
        return false;
    return HereDoc(introducer, false, false);
}

// q qq qw qx qr m s tr y followed at once by their delimiter; bracketing
// delimiters nest, and s, tr and y read a second part. Not after a sigil or
// "->", where the word is a name ($s, $h->y), nor after a backslash, where it
// is an escape of a pattern that this line does not close (/a\s(b)\s).
bool LineLexer::PerlQuoteLike(std::size_t start, std::string_view word) {
    if (!OneOf(word, {"q", "qq", "qw", "qx", "qr", "m", "s", "tr", "y"}))
        return false;
    if (start > 0) {
        const unsigned char before = At(start - 1);
        if (before == '$' || before == '@' || before == '%' || before == '&' || before == '*' ||
            before == '\\' || (before == '>' && start > 1 && At(start - 2) == '-'))
            return false;
    }
    const unsigned char d = At(i_);
    if (AtEnd(i_) || IsWhite(d) || IsAlnum(d) || d == '_' || d >= 0x80)
        return false;
    static constexpr std::string_view kNotDelimiters = "=,;)]}>-.:";
    if (kNotDelimiters.find(static_cast<char>(d)) != std::string_view::npos)
        return false;
    OpenLiteral lit;
    const char close = ClosingBracket(d);
    lit.closer.assign(1, close != 0 ? close : static_cast<char>(d));
    lit.opener = close != 0 ? static_cast<char>(d) : 0;
    lit.escape = '\\';
    lit.spansLines = true;
    lit.partsLeft = OneOf(word, {"s", "tr", "y"}) ? 1 : 0;
    lit.modifiers = OneOf(word, {"m", "qr", "s", "tr", "y"});
    ++i_;
    Literal(start, std::move(lit));
    return true;
}

// --- Ruby ---

bool LineLexer::RubyToken() {
    const std::size_t start = i_;
    switch (At(i_)) {
        case '\'':
            ++i_;
            Literal(start, Quoted("'", '\\', false, QuoteSpansLines()));
            return true;
        case '"':
        case '`': {
            ++i_;
            OpenLiteral lit = Quoted(std::string(1, s_[start]), '\\', false, QuoteSpansLines());
            lit.interpolation = '#';
            Literal(start, std::move(lit));
            return true;
        }
        case '/':
            return Regex();
        case '%':
            return RubyPercentLiteral();
        case '<':
            return ScriptHereDoc(At(i_ + 2) == '~' || At(i_ + 2) == '-');
        default:
            return false;
    }
}

// %w[...], %q(...), %Q{...}, %r{...}i, %i<...>, %(...) where an operand is
// expected; "a % b" stays an operator.
bool LineLexer::RubyPercentLiteral() {
    if (!RegexAllowed())
        return false;
    const std::size_t start = i_;
    std::size_t k = i_ + 1;
    static constexpr std::string_view kKinds = "qQwWiIrsx";
    const bool kind =
        IsLetter(At(k)) && kKinds.find(static_cast<char>(At(k))) != std::string_view::npos;
    if (kind)
        ++k;
    const unsigned char d = At(k);
    if (AtEnd(k) || IsWhite(d) || IsAlnum(d) || d == '_' || d == '=' || d >= 0x80)
        return false;
    OpenLiteral lit;
    const char close = ClosingBracket(d);
    lit.closer.assign(1, close != 0 ? close : static_cast<char>(d));
    lit.opener = close != 0 ? static_cast<char>(d) : 0;
    lit.escape = '\\';
    lit.spansLines = true;
    lit.modifiers = kind && At(i_ + 1) == 'r';
    i_ = k + 1;
    Literal(start, std::move(lit));
    return true;
}

// --- SQL ---

bool LineLexer::SqlToken() {
    const std::size_t start = i_;
    switch (At(i_)) {
        case '\'':
            // '' and, as MySQL writes them, \' both stand for a quote.
            ++i_;
            Literal(start, Quoted("'", '\\', true, true));
            return true;
        case '"':
        case '`':
            ++i_;
            QuotedName(start, s_[start], true);
            return true;
        case '[': {
            // [name] where a name is expected; a[1] after an operand stays a subscript.
            if (prev_ == Prev::Operand || bracketFailed_)
                return false;
            const std::size_t close = s_.find(']', i_ + 1);
            if (close == std::string_view::npos) {
                bracketFailed_ = true;
                return false;
            }
            i_ = close + 1;
            Mark(kIdentifierMark, out_.identifiers, s_.substr(start, i_ - start));
            return true;
        }
        case '$': {
            // Dollar quoting: $$...$$ or $tag$...$tag$.
            std::size_t k = i_ + 1;
            if (IsLetter(At(k)) || At(k) == '_')
                while (!AtEnd(k) && (IsAlnum(At(k)) || At(k) == '_'))
                    ++k;
            if (At(k) != '$')
                return false;
            i_ = k + 1;
            Literal(start, Quoted(std::string(s_.substr(start, i_ - start)), 0, false, true));
            return true;
        }
        default:
            return false;
    }
}

// --- Pascal ---

bool LineLexer::PascalToken() {
    const std::size_t start = i_;
    const unsigned char c = At(i_);
    const unsigned char next = At(i_ + 1);
    switch (c) {
        case '\'':
            ++i_;
            Literal(start, Quoted("'", 0, true, false));
            return true;
        case '#':
            // Character codes: #13, #$0D.
            if (!IsDigit(next) && next != '$')
                return false;
            i_ += next == '$' ? 2 : 1;
            while (IsAlnum(At(i_)))
                ++i_;
            Mark(kLiteralMark, out_.literals, s_.substr(start, i_ - start));
            return true;
        case '$':  // $FF
        case '%':  // %1010
        case '&':  // &17 octal; &name is a keyword used as a name
            if (c == '&' && (IsLetter(next) || next == '_')) {
                ++i_;
                while (!AtEnd(i_) && IsWordChar(At(i_)))
                    ++i_;
                Mark(kIdentifierMark, out_.identifiers, s_.substr(start, i_ - start));
                return true;
            }
            if (!(c == '$' ? IsAlnum(next) && (IsDigit(next) || (next | 0x20) <= 'f')
                           : IsDigit(next)))
                return false;
            ++i_;
            while (IsAlnum(At(i_)) || At(i_) == '_')
                ++i_;
            Mark(kNumberMark, out_.numbers, s_.substr(start, i_ - start));
            return true;
        default:
            return false;
    }
}

// --- Fortran ---

bool LineLexer::FortranToken() {
    const std::size_t start = i_;
    const unsigned char c = At(i_);
    if (c == '\'' || c == '"') {
        ++i_;
        Literal(start, Quoted(std::string(1, static_cast<char>(c)), 0, true, false));
        return true;
    }
    // Dotted operators and constants: .eq. .and. .true. .myop.
    if (c == '.' && IsLetter(At(i_ + 1))) {
        std::size_t k = i_ + 1;
        while (IsLetter(At(k)))
            ++k;
        if (At(k) != '.' || k - i_ > 32)
            return false;
        i_ = k + 1;
        Keep(s_.substr(start, i_ - start), Prev::Operator, true);
        return true;
    }
    return false;
}

// --- COBOL ---

bool LineLexer::CobolToken() {
    const std::size_t start = i_;
    const unsigned char c = At(i_);
    if (c == '\'' || c == '"') {
        ++i_;
        Literal(start, Quoted(std::string(1, static_cast<char>(c)), 0, true, false));
        return true;
    }
    if (IsAlnum(c) || c >= 0x80) {
        CobolWord();
        return true;
    }
    return false;
}

// --- literals that begin with a word ---

bool LineLexer::WordLiteral(std::size_t start, std::string_view word) {
    const unsigned char q = At(i_);
    if (family_ == ShapeFamily::Perl)
        return PerlQuoteLike(start, word);
    if (q != '"' && q != '\'' && !(family_ == ShapeFamily::CFamily && (q == '#' || q == '@')))
        return false;
    switch (family_) {
        case ShapeFamily::CFamily:
            if (q == '"' && OneOf(word, {"R", "LR", "uR", "UR", "u8R"})) {
                // C++ raw string R"delim( ... )delim".
                std::size_t k = i_ + 1;
                while (k - i_ - 1 <= kMaxRawDelimiter && !AtEnd(k) && At(k) != '(' &&
                       At(k) != ')' && At(k) != '\\' && !IsWhite(At(k)))
                    ++k;
                if (At(k) != '(' || k - i_ - 1 > kMaxRawDelimiter)
                    return false;
                std::string closer(1, ')');
                closer.append(s_.substr(i_ + 1, k - i_ - 1));
                closer += '"';
                i_ = k + 1;
                Literal(start, Quoted(std::move(closer), 0, false, true));
                return true;
            }
            if (OneOf(word, {"r", "br", "cr"}) && (q == '"' || q == '#')) {
                // Rust raw string r"..." or r#"..."#; r#name is a raw identifier.
                std::size_t k = i_;
                while (At(k) == '#')
                    ++k;
                if (At(k) != '"')
                    return false;
                std::string closer(1, '"');
                closer.append(k - i_, '#');
                i_ = k + 1;
                Literal(start, Quoted(std::move(closer), 0, false, true));
                return true;
            }
            if (word == "$" && q == '@' && At(i_ + 1) == '"') {
                i_ += 2;  // C# $@"..."
                Literal(start, Quoted("\"", 0, true, true));
                return true;
            }
            if (q == '#' || !OneOf(word, {"L", "u", "U", "u8", "b", "c", "s", "f", "raw", "$"}))
                return false;
            if (q == '\'') {
                ++i_;
                Literal(start, Quoted("'", '\\', false, false));
            } else {
                CString(start);
            }
            return true;
        case ShapeFamily::Python:
            if (word.size() > 2 || !OneOfIgnoringCase(word, {"r", "u", "b", "f", "t", "br", "rb",
                                                             "fr", "rf", "tr", "rt"}))
                return false;
            PythonString(start);
            return true;
        case ShapeFamily::Sql:
            if (q != '\'' || !OneOfIgnoringCase(word, {"n", "e", "x", "b"}))
                return false;
            ++i_;
            Literal(start, Quoted("'", '\\', true, true));
            return true;
        case ShapeFamily::Fortran:
            if (!OneOfIgnoringCase(word, {"b", "o", "z"}))
                return false;
            ++i_;
            Literal(start, Quoted(std::string(1, static_cast<char>(q)), 0, true, false));
            return true;
        case ShapeFamily::Cobol:
            if (!OneOfIgnoringCase(word, {"x", "n", "z", "g", "nx"}))
                return false;
            ++i_;
            Literal(start, Quoted(std::string(1, static_cast<char>(q)), 0, true, false));
            return true;
        default:
            return false;
    }
}

}  // namespace twinscope::shape
