#include "engine/LexedTranslation.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/SourceLanguages.h"
#include "engine/Text.h"
#include "engine/internal/CommentRuleIndex.h"
#include "engine/internal/ImportLines.h"
#include "engine/internal/Normalise.h"
#include "engine/internal/Parallel.h"
#include "engine/internal/ShapeLexer.h"
#include "engine/internal/ShapeVocabulary.h"

namespace twinscope {

void LexedEntries::AppendNotLexed(std::size_t count) {
    tokens.insert(tokens.end(), count, kNotLexed);
    if (withShapes)
        for (std::size_t k = 0; k < count; ++k)
            shapes.Append({});
}

void LexedEntries::AppendAll(LexedEntries&& other) {
    const auto offset = static_cast<int>(tokens.size());
    for (const int entry : other.imports)
        imports.push_back(offset + entry);
    tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end());
    shapes.AppendAll(std::move(other.shapes));
}

namespace {

// Lines of a file lexed on several threads, this many to a piece.
constexpr int kPieceLines = 1 << 14;

// "#" and a word: a preprocessor directive, not a "#!" line or a bare "#".
bool IsDirective(std::string_view text) {
    const std::string_view s = StripView(text);
    if (s.empty() || s.front() != '#')
        return false;
    std::size_t k = 1;
    while (k < s.size() && IsWhite(static_cast<unsigned char>(s[k])))
        ++k;
    return k < s.size() && IsLetter(static_cast<unsigned char>(s[k]));
}

// Bytes in [from, to) of text are all blanks or inside comments, looked up
// from comments[next] on (next moves past those that end before to).
bool OnlyBlanksOrComments(std::string_view text, std::size_t from, std::size_t to,
                          const std::vector<LineShape::Span>& comments, std::size_t& next) {
    std::size_t k = from;
    while (k < to) {
        while (next < comments.size() && comments[next].end <= k)
            ++next;
        if (next < comments.size() && comments[next].begin <= k) {
            k = comments[next].end;
            continue;
        }
        const std::size_t stop = next < comments.size() ? std::min(to, comments[next].begin) : to;
        for (; k < stop; ++k)
            if (!IsWhite(static_cast<unsigned char>(text[k])))
                return false;
    }
    return true;
}

// Bytes that WriteTokens may write for text: the tokens lie apart in the
// text, so they and their blanks fit, with room for the last wide move.
constexpr std::size_t kMoveWidth = 8;
std::size_t TokensBound(std::string_view text, const LineShape& shape) {
    return text.size() + shape.tokenSpans.size() + kMoveWidth;
}

// Writes the tokens of text one blank apart at out (TokensBound bytes) and
// gives their length; 0 when the line is not all tokens, comments and
// blanks, or has a control byte for a token, or no token at all.
std::size_t WriteTokens(char* const out, std::string_view text, const LineShape& shape) {
    char* put = out;
    // Most gaps are blanks alone; the comments are looked up for the others.
    std::size_t comment = 0;
    const auto gapIsBlank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (!IsWhite(static_cast<unsigned char>(text[k])))
                return OnlyBlanksOrComments(text, k, to, shape.comments, comment);
        return true;
    };
    std::size_t from = 0;
    for (const LineShape::Span& t : shape.tokenSpans) {
        const auto first = [&] { return static_cast<unsigned char>(text[t.begin]); };
        if (t.begin < from || t.end > text.size() ||
            (t.end == t.begin + 1 && (first() < 0x20 || first() == 0x7f)) ||
            !gapIsBlank(from, t.begin))
            return 0;
        if (put != out)
            *put++ = ' ';
        // Most tokens are short: eight bytes moved at once, where the text
        // has them, beat a call of memcpy (the bytes too many are written
        // over or left beyond the end).
        const std::size_t length = t.end - t.begin;
        if (length <= kMoveWidth && t.begin + kMoveWidth <= text.size())
            std::memcpy(put, text.data() + t.begin, kMoveWidth);
        else
            std::memcpy(put, text.data() + t.begin, length);
        put += length;
        from = t.end;
    }
    if (!gapIsBlank(from, text.size()))
        return 0;
    return static_cast<std::size_t>(put - out);
}

// What a file's lines carry to the next besides the lexer's state.
struct RowState {
    ShapeState shape;
    ImportLines imports;
    bool AtRest() const { return shape.AtRest() && imports.AtRest(); }
};

// The rows of one file in turn, with the buffers they share.
class RowLexer {
public:
    RowLexer(const DupDetector& d, const WholeLineIndex& wholeLine, const StringList& listing,
             int fieldWidth, const ShapeSyntax& syntax, bool withShapes, bool directives)
        : d_(d),
          wholeLine_(wholeLine),
          listing_(listing),
          fieldWidth_(fieldWidth),
          family_(syntax.language ? ShapeFamilyOf(*syntax.language) : syntax.family),
          vocabulary_(syntax.language ? shape::VocabularyOf(*syntax.language)
                                      : shape::VocabularyOf(syntax.family)),
          options_{true, withShapes, false, true},
          directives_(directives) {}

    // Rows [begin, end) from state on (updated to the state after them).
    void Run(int begin, int end, RowState& state, StringList& entries, LexedEntries& lexed) {
        const auto lines = listing_.Entries();
        shape::LineLexer lexer({}, family_, vocabulary_, state.shape, shape_, options_);
        for (int i = begin; i < end; ++i) {
            const std::string_view line = lines[static_cast<std::size_t>(i)].text;
            const std::string_view text = CopyFromView(line, d_.TextColumn);
            const bool wholeLineComment =
                state.shape.AtRest() &&
                wholeLine_.Matches(text.size(), [text](std::size_t k) { return text[k]; }) &&
                !(directives_ && IsDirective(text));
            lexer.Lex(text);
            if (wholeLineComment) {
                state.shape.literal.reset();
                state.shape.hereDocs.clear();
                continue;
            }
            if (CodeIsBlank(text))
                continue;
            entries.Append(Entry(CopyView(line, 1, fieldWidth_), text));
            lexed.tokens.push_back(shape_.tokens);
            if (options_.shape)
                lexed.shapes.Append(shape_.shape);
            const int imports = state.imports.Take(text, shape_.tokenSpans);
            const auto last = static_cast<int>(lexed.tokens.size());
            for (int k = last - imports; k < last; ++k)
                lexed.imports.push_back(k);
        }
    }

private:
    // The translated entry of a lexed line: its line-number field, a blank
    // and its tokens, or its code compacted where the tokens do not tell it.
    std::string_view Entry(std::string_view field, std::string_view text) {
        const std::size_t need = field.size() + 1 + TokensBound(text, shape_);
        if (buffer_.size() < need)
            buffer_.resize(std::max(need, 2 * buffer_.size()));
        char* const out = buffer_.data();
        if (!field.empty())
            std::memcpy(out, field.data(), field.size());
        out[field.size()] = ' ';
        const std::size_t tokens = WriteTokens(out + field.size() + 1, text, shape_);
        if (tokens > 0)
            return {out, field.size() + 1 + tokens};
        entry_.assign(field);
        entry_ += ' ';
        AppendCompactBlanks(entry_, WithoutComments(text));
        return entry_;
    }

    // Whether nothing but bytes 0x00..0x20 is left of the text without its
    // comments. A token lies outside every comment, so one that begins with
    // a printable byte answers at once.
    bool CodeIsBlank(std::string_view text) {
        if (!shape_.tokenSpans.empty()) {
            const LineShape::Span& t = shape_.tokenSpans.front();
            if (t.begin < t.end && t.begin < text.size() &&
                static_cast<unsigned char>(text[t.begin]) > 0x20)
                return false;
        }
        // Each comment counts as a blank, as WithoutComments makes it.
        std::size_t from = 0;
        for (const LineShape::Span& c : shape_.comments) {
            if (!IsBlankText(text.substr(from, c.begin - from)))
                return false;
            from = c.end;
        }
        return IsBlankText(text.substr(std::min(from, text.size())));
    }

    // The text with each comment the lexer listed replaced by one blank.
    std::string_view WithoutComments(std::string_view text) {
        if (shape_.comments.empty())
            return text;
        code_.clear();
        std::size_t from = 0;
        for (const LineShape::Span& c : shape_.comments) {
            code_.append(text.substr(from, c.begin - from));
            code_ += ' ';
            from = c.end;
        }
        code_.append(text.substr(from));
        return code_;
    }

    const DupDetector& d_;
    const WholeLineIndex& wholeLine_;
    const StringList& listing_;
    int fieldWidth_;
    ShapeFamily family_;
    const shape::Vocabulary& vocabulary_;
    ShapeOptions options_;
    bool directives_;
    LineShape shape_;
    std::string code_;
    std::string entry_;
    std::string buffer_;  // Entry's, grown to the longest line and never cut
};

struct Piece {
    StringList entries;
    LexedEntries lexed;
    RowState atEnd;
    std::exception_ptr error;  // raised after the entries before it
};

}  // namespace

void TranslateLexed(DupDetector& d, int textColumn, const StringList& listing, int firstRow,
                    int endRow, const ShapeSyntax& syntax, bool firstRowAsText, LexedEntries& out) {
    d.TextColumn = textColumn;
    if (endRow < 0)
        endRow = listing.Count();
    if (firstRow >= endRow)
        return;
    const std::string_view head = listing.Get(firstRow);
    const int headWidth = DupDetector::HeadLineNoWidth(head, textColumn);
    if (headWidth < 1)
        return;
    d.LineNoWidth = headWidth;
    d.TextStart = headWidth + 2;
    const int fieldWidth = DupDetector::HeadFieldWidth(head, textColumn);
    d.TranList.Reserve(d.TranList.Count() + (endRow - firstRow));

    int begin = firstRow;
    if (firstRowAsText) {
        const std::string_view text = CopyFromView(head, textColumn);
        if (!IsBlankText(text)) {
            std::string entry(CopyView(head, 1, fieldWidth));
            entry += ' ';
            AppendCompactBlanks(entry, text);
            d.TranList.Append(std::move(entry));
            out.AppendNotLexed(1);
        }
        ++begin;
    }

    const WholeLineIndex& wholeLine = d.Rules().Index().wholeLine;
    const SourceLanguage* language = syntax.language ? SourceLanguageOf(*syntax.language) : nullptr;
    const ImportRule importRule = language ? language->imports : ImportRule::None;
    const bool directives = language && language->directives;
    RowLexer lexer(d, wholeLine, listing, fieldWidth, syntax, out.withShapes, directives);
    RowState state;
    state.imports = ImportLines(importRule);
    const int n = endRow - begin;
    const int pieces = (n + kPieceLines - 1) / kPieceLines;
    const int jobs = d.Jobs;
    if (jobs <= 1 || pieces < 2) {
        lexer.Run(begin, endRow, state, d.TranList, out);
        d.LineCount = d.TranList.Count();
        return;
    }
    // Every piece is lexed as if the file began there; one that turns out to
    // begin inside a literal, comment or import statement is lexed again, in order, from the
    // state the piece before it ended in. So the list is the one a single
    // pass makes, however the work was spread.
    auto range = [begin, endRow](int k) {
        return std::pair{begin + k * kPieceLines, std::min(endRow, begin + (k + 1) * kPieceLines)};
    };
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    ParallelFor(pieces, jobs, [&](int k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        p.lexed.withShapes = out.withShapes;
        const auto [from, to] = range(k);
        p.atEnd.imports = ImportLines(importRule);
        try {
            RowLexer own(d, wholeLine, listing, fieldWidth, syntax, out.withShapes, directives);
            own.Run(from, to, p.atEnd, p.entries, p.lexed);
        } catch (...) {
            p.error = std::current_exception();
        }
    });
    for (int k = 0; k < pieces; ++k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        if (state.AtRest()) {
            d.TranList.AppendAll(std::move(p.entries));
            out.AppendAll(std::move(p.lexed));
            if (p.error)
                std::rethrow_exception(p.error);
            state = std::move(p.atEnd);
        } else {
            const auto [from, to] = range(k);
            lexer.Run(from, to, state, d.TranList, out);
        }
        p = Piece{};
    }
    d.LineCount = d.TranList.Count();
}

}  // namespace twinscope
