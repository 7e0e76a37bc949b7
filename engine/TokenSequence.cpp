#include "engine/TokenSequence.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/SourceLanguages.h"
#include "engine/Text.h"
#include "engine/internal/CommentRuleIndex.h"
#include "engine/internal/ImportLines.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

// A token class that stands for itself alone: a file's end, or a token of
// an ignored row or an import line. Numbered after the texts once every share is known.
constexpr int kOwnClass = -1;

// What one thread lexed: its files' tokens in order, classes numbered by
// its own table of texts.
struct Share {
    std::vector<int> classes;  // local class, kOwnClass, or kOwnClass for a sentinel
    std::vector<int> rows;
    std::vector<TokenColumns> columns;
    std::vector<std::string_view> texts;  // by local class
    std::exception_ptr failure;
};

// The placeholder that a piece of a shape is, or an empty view for a piece
// that keeps its token.
std::string_view MarkText(std::string_view piece) {
    static constexpr char kMarks[] = {kIdentifierMark, kNumberMark, kLiteralMark};
    for (const char& m : kMarks)
        if (piece.size() == 1 && piece.front() == m)
            return {&m, 1};
    return {};
}

class FileLexer {
public:
    FileLexer(const TokenSequenceInput& in, Share& out) : in_(in), out_(out) {
        options_.comments = true;
        options_.shape = in.shape;
        options_.texts = false;
        options_.spans = true;
    }

    void Run(const TokenFile& file) {
        const auto lines = in_.listing->Entries();
        const bool anyIgnored = in_.ignoredRows != nullptr && !in_.ignoredRows->empty();
        ShapeState state;
        ImportLines imports(ImportRuleOf(file.syntax));
        statement_.clear();
        for (int row = file.firstRow; row < file.endRow; ++row) {
            const std::string_view text =
                CopyFromView(lines[static_cast<std::size_t>(row)].text, in_.textColumn);
            const bool wholeLineComment =
                file.rules != nullptr && state.AtRest() &&
                file.rules->Index().wholeLine.Matches(text.size(),
                                                      [text](std::size_t k) { return text[k]; });
            ShapeInto(text, file.syntax, state, shape_, options_);
            if (wholeLineComment) {
                // As the line translation: a comment line opens no literal.
                state.literal.reset();
                state.hereDocs.clear();
                continue;
            }
            const bool ignored = anyIgnored && (*in_.ignoredRows)[static_cast<std::size_t>(row)];
            // The shape holds one piece per token, a blank apart (no token
            // holds one); its placeholders stand for their tokens.
            std::string_view pieces =
                in_.shape ? std::string_view(shape_.shape) : std::string_view();
            for (const LineShape::Span& t : shape_.tokenSpans) {
                out_.rows.push_back(row);
                out_.columns.push_back(
                    {static_cast<std::uint32_t>(t.begin), static_cast<std::uint32_t>(t.end)});
                const std::size_t blank = pieces.find(' ');
                const std::string_view mark = MarkText(pieces.substr(0, blank));
                pieces =
                    blank == std::string_view::npos ? std::string_view() : pieces.substr(blank + 1);
                if (ignored) {
                    out_.classes.push_back(kOwnClass);
                    continue;
                }
                const std::string_view token =
                    !mark.empty() ? mark : text.substr(t.begin, t.end - t.begin);
                const auto [at, added] =
                    table_.try_emplace(token, static_cast<int>(out_.texts.size()));
                if (added)
                    out_.texts.push_back(token);
                out_.classes.push_back(at->second);
            }
            LeaveOutImports(text, imports);
        }
        out_.classes.push_back(kOwnClass);  // the file's end
        out_.rows.push_back(-1);
        out_.columns.push_back({});
    }

private:
    ImportRule ImportRuleOf(const ShapeSyntax& syntax) const {
        const SourceLanguage* language =
            in_.keepImports || !syntax.language ? nullptr : SourceLanguageOf(*syntax.language);
        return language ? language->imports : ImportRule::None;
    }

    // After a line's tokens: those of the lines now known to be imports get
    // classes of their own. A line without tokens is none of a statement,
    // as in the line translation.
    void LeaveOutImports(std::string_view text, ImportLines& imports) {
        if (shape_.tokenSpans.empty())
            return;
        statement_.push_back(out_.classes.size() - shape_.tokenSpans.size());
        const auto lines = std::min(static_cast<std::size_t>(imports.Take(text, shape_.tokenSpans)),
                                    statement_.size());
        if (lines > 0)
            std::fill(out_.classes.begin() +
                          static_cast<std::ptrdiff_t>(statement_[statement_.size() - lines]),
                      out_.classes.end(), kOwnClass);
        if (imports.AtRest())
            statement_.clear();
    }

    const TokenSequenceInput& in_;
    Share& out_;
    ShapeOptions options_;
    LineShape shape_;
    std::unordered_map<std::string_view, int> table_;
    // Where the tokens of each line of an open import statement begin
    // (ImportLines::kMaxLines at most).
    std::vector<std::size_t> statement_;
};

// Contiguous runs of files of about equal numbers of rows, one per thread.
std::vector<std::span<const TokenFile>> SharesOf(const std::vector<TokenFile>& files, int jobs) {
    return EqualShares(std::span<const TokenFile>(files), jobs,
                       [](const TokenFile& f) { return f.endRow - f.firstRow; });
}

}  // namespace

TokenSequence BuildTokenSequence(const TokenSequenceInput& in) {
    TokenSequence seq;
    if (in.listing == nullptr || in.files.empty())
        return seq;
    const std::vector<std::span<const TokenFile>> parts = SharesOf(in.files, in.jobs);
    std::vector<Share> shares(parts.size());
    ParallelFor(static_cast<int>(parts.size()), in.jobs, [&](int k) {
        Share& share = shares[static_cast<std::size_t>(k)];
        try {
            FileLexer lexer(in, share);
            for (const TokenFile& file : parts[static_cast<std::size_t>(k)])
                lexer.Run(file);
        } catch (...) {
            share.failure = std::current_exception();
        }
    });

    // One table of texts over the shares, in share order; then each share's
    // classes renumbered into its place of the whole sequence.
    std::unordered_map<std::string_view, int> table;
    std::vector<std::vector<int>> toGlobal(shares.size());
    std::vector<std::size_t> offsets(shares.size() + 1, 0);
    std::vector<int> ownBase(shares.size() + 1, 0);
    for (std::size_t k = 0; k < shares.size(); ++k) {
        Share& share = shares[k];
        if (share.failure)
            std::rethrow_exception(share.failure);
        toGlobal[k].reserve(share.texts.size());
        for (const std::string_view text : share.texts) {
            const auto [at, added] =
                table.try_emplace(text, static_cast<int>(seq.classTexts.size()));
            if (added)
                seq.classTexts.push_back(text);
            toGlobal[k].push_back(at->second);
        }
        offsets[k + 1] = offsets[k] + share.classes.size();
        ownBase[k + 1] = ownBase[k] + static_cast<int>(std::count(share.classes.begin(),
                                                                  share.classes.end(), kOwnClass));
    }
    const std::size_t n = offsets.back();
    seq.classes.resize(n);
    seq.rows.resize(n);
    seq.columns.resize(n);
    const int firstOwn = static_cast<int>(seq.classTexts.size());
    ParallelFor(static_cast<int>(shares.size()), in.jobs, [&](int t) {
        const auto k = static_cast<std::size_t>(t);
        Share& share = shares[k];
        const std::vector<int>& map = toGlobal[k];
        int own = firstOwn + ownBase[k];
        for (std::size_t i = 0; i < share.classes.size(); ++i) {
            const int c = share.classes[i];
            seq.classes[offsets[k] + i] = c == kOwnClass ? own++ : map[static_cast<std::size_t>(c)];
        }
        std::copy(share.rows.begin(), share.rows.end(),
                  seq.rows.begin() + static_cast<std::ptrdiff_t>(offsets[k]));
        std::copy(share.columns.begin(), share.columns.end(),
                  seq.columns.begin() + static_cast<std::ptrdiff_t>(offsets[k]));
        share = Share{};
    });
    return seq;
}

}  // namespace twinscope
