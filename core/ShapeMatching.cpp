#include "core/ShapeMatching.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/PrefixHashes.h"
#include "core/ShapeRepeats.h"
#include "engine/EngineJobs.h"
#include "engine/Shape.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// The file of TranList entry k; -1 when its row or the rows are unknown.
int FileOfEntry(const std::vector<int>& tranRows, const std::vector<RowOrigin>& rows,
                std::size_t k) {
    const int row = tranRows[k];
    if (row < 0 || rows.empty())
        return -1;
    return rows[static_cast<std::size_t>(row)].file;
}

std::optional<ShapeLanguage> LanguageOfFile(const std::vector<std::string>& files, int file) {
    if (file < 0)
        return std::nullopt;
    return ShapeLanguageForFile(files[static_cast<std::size_t>(file)]);
}

std::optional<ShapeLanguage> LanguageOfEntry(const std::vector<int>& tranRows,
                                             const std::vector<RowOrigin>& rows,
                                             const std::vector<std::string>& files, std::size_t k,
                                             int& file) {
    file = FileOfEntry(tranRows, rows, k);
    return LanguageOfFile(files, file);
}

int WordCount(std::string_view text) {
    int words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool blank = c == ' ';
        words += !blank && !inWord;
        inWord = !blank;
    }
    return words;
}

}  // namespace

namespace {

// Shapes the entries [from, to), which begin at the start of a file, into
// shaped (when not null, entry k at k - from) and tokens.
void ShapeEntries(const DupDetector& d, const std::vector<int>& tranRows,
                  const std::vector<RowOrigin>& rows, const std::vector<std::string>& files,
                  const LexedEntries* lexed, std::size_t from, std::size_t to,
                  std::vector<std::string>* shaped, std::vector<int>& tokens) {
    ShapeState state;
    LineShape shape;
    int lastFile = -2;
    std::optional<ShapeLanguage> language;  // of lastFile: looked up once per file
    for (std::size_t k = from; k < to; ++k) {
        const std::string_view entry = d.TranList.Get(static_cast<int>(k));
        if (lexed && lexed->tokens[k] != LexedEntries::kNotLexed) {
            tokens[k] = lexed->tokens[k];  // its shape is lexed's
            continue;
        }
        const std::string_view text = CopyFromView(entry, d.TextStart);
        const int file = FileOfEntry(tranRows, rows, k);
        if (file != lastFile) {
            state = ShapeState();  // a file's lines carry state only among themselves
            lastFile = file;
            language = LanguageOfFile(files, file);
        }
        // A header line names its file: it keeps its text, so that two
        // headers never match as one shape.
        const int row = tranRows[k];
        const bool header =
            row >= 0 && !rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0;
        if (!language || header) {
            tokens[k] = WordCount(text);
            if (shaped)
                (*shaped)[k - from] = entry;
            continue;
        }
        ShapeInto(text, *language, state, shape);
        tokens[k] = shape.tokens;
        if (shaped) {
            std::string& out = (*shaped)[k - from];
            out.assign(entry, 0, static_cast<std::size_t>(d.TextStart - 1));
            out += shape.shape;
        }
    }
}

}  // namespace

LineShapes BuildLineShapes(const DupDetector& d, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files, bool shapes, int jobs,
                           const LexedEntries* lexed) {
    LineShapes out;
    const auto n = static_cast<std::size_t>(d.LineCount);
    // A record of other lines, or without the shapes asked for, is not used.
    if (lexed && (lexed->tokens.size() != n ||
                  (shapes && static_cast<std::size_t>(lexed->shapes.Count()) != n)))
        lexed = nullptr;
    out.tokens.assign(n, 0);
    // Pieces of about equal size that each begin where a file begins, one per
    // thread; the lines of one file stay on one thread.
    auto fileAt = [&](std::size_t k) {
        const int row = tranRows[k];
        return row < 0 || rows.empty() ? -1 : rows[static_cast<std::size_t>(row)].file;
    };
    const std::size_t pieces = static_cast<std::size_t>(std::clamp(jobs, 1, 64));
    std::vector<std::size_t> bounds{0};
    for (std::size_t p = 1; p < pieces; ++p) {
        std::size_t k = std::max(bounds.back(), n * p / pieces);
        while (k < n && k > 0 && fileAt(k) == fileAt(k - 1))
            ++k;
        bounds.push_back(k);
    }
    bounds.push_back(n);
    // Each piece writes only its own entries and its own part of the shapes'
    // list, joined in order afterwards: the same for any number of threads.
    std::vector<StringList> parts(shapes ? bounds.size() - 1 : 0);
    RunOnJobs(static_cast<int>(bounds.size()) - 1, jobs, [&](int p) {
        const auto piece = static_cast<std::size_t>(p);
        std::vector<std::string> shaped;  // of the file at hand, its lines that did not lex
        std::vector<std::uint64_t> hashes;
        std::string entry;
        const auto lexedAt = [&](std::size_t k) {
            return lexed && lexed->tokens[k] != LexedEntries::kNotLexed;
        };
        // File by file: a repeating region never spans two files.
        for (std::size_t from = bounds[piece]; from < bounds[piece + 1];) {
            std::size_t to = from + 1;
            while (to < bounds[piece + 1] && fileAt(to) == fileAt(from))
                ++to;
            if (shapes) {
                shaped.assign(to - from, std::string());
                ShapeEntries(d, tranRows, rows, files, lexed, from, to, &shaped, out.tokens);
            } else {
                ShapeEntries(d, tranRows, rows, files, lexed, from, to, nullptr, out.tokens);
                from = to;
                continue;
            }
            const auto shapeOf = [&](std::size_t k) -> std::string_view {
                if (lexedAt(k))
                    return lexed->shapes.Get(static_cast<int>(k));
                return CopyFromView(shaped[k - from], d.TextStart);
            };
            hashes.clear();
            for (std::size_t e = from; e < to; ++e)
                hashes.push_back(TextFingerprint(shapeOf(e)));
            const std::vector<RepeatMark> marks = FindRepeatMarks(
                std::span<const std::uint64_t>(hashes),
                [&](std::size_t a, std::size_t b) { return shapeOf(from + a) == shapeOf(from + b); });
            StringList& part = parts[piece];
            std::size_t next = 0;  // the next mark
            for (std::size_t k = from; k < to; ++k) {
                if (lexedAt(k)) {
                    entry.assign(d.TranList.Get(static_cast<int>(k)), 0,
                                 static_cast<std::size_t>(d.TextStart - 1));
                    entry += lexed->shapes.Get(static_cast<int>(k));
                } else {
                    entry = std::move(shaped[k - from]);
                }
                if (next < marks.size() && marks[next].line == k - from)
                    AppendRepeatMark(entry, marks[next++].period);
                part.Append(entry);
            }
            from = to;
        }
    });
    if (shapes) {
        out.detector = std::make_unique<DupDetector>(2, false, nullptr);
        out.detector->Jobs = jobs;
        DupDetector& s = *out.detector;
        s.TranList.Reserve(d.LineCount);
        for (StringList& part : parts)
            s.TranList.AppendAll(std::move(part));
        s.FinishTranList(d.TextColumn, d.LineNoWidth);
    }
    return out;
}

namespace {

// Renamings are looked for in this many lines of a copy at most.
constexpr int kRenamingLines = 16;

// Pairs the names of a copy with those of its class's first copy, line by
// line, until kMaxRenamings are found or kRenamingLines are read. Buffers are
// kept from copy to copy: classes of thousands of copies are common.
class Renamer {
public:
    Renamer(const std::function<std::string_view(int)>& textOf, const std::vector<int>& tranRows,
            const std::vector<RowOrigin>& rows, const std::vector<std::string>& files)
        : textOf_(textOf), tranRows_(tranRows), rows_(rows), files_(files) {}

    void StartClass(int first, int length) {
        firstNames_.clear();
        lines_ = std::min(length, kRenamingLines);
        int file = -1;
        language_ =
            LanguageOfEntry(tranRows_, rows_, files_, static_cast<std::size_t>(first), file);
        if (!language_)
            return;
        ShapeState state;
        for (int i = 0; i < lines_; ++i) {
            ShapeInto(Text(first + i), *language_, state, shape_);
            firstNames_.push_back(shape_.identifiers);
        }
    }

    std::vector<std::string> RenamingsOf(int start) {
        std::vector<std::string> renamings;
        if (!language_)
            return renamings;
        seen_.clear();
        ShapeState state;
        for (int i = 0; i < lines_ && renamings.size() < kMaxRenamings; ++i) {
            ShapeInto(Text(start + i), *language_, state, shape_);
            const std::vector<std::string>& theirs = firstNames_[static_cast<std::size_t>(i)];
            for (std::size_t n = 0; n < shape_.identifiers.size() && n < theirs.size() &&
                                    renamings.size() < kMaxRenamings;
                 ++n) {
                const std::string& from = theirs[n];
                const std::string& to = shape_.identifiers[n];
                if (from == to)
                    continue;
                std::string pair = from + " \u2192 " + to;
                if (std::find(seen_.begin(), seen_.end(), pair) != seen_.end())
                    continue;
                seen_.push_back(pair);
                renamings.push_back(std::move(pair));
            }
        }
        return renamings;
    }

private:
    std::string_view Text(int k) const { return textOf_(k); }

    const std::function<std::string_view(int)>& textOf_;
    const std::vector<int>& tranRows_;
    const std::vector<RowOrigin>& rows_;
    const std::vector<std::string>& files_;
    std::optional<ShapeLanguage> language_;
    int lines_ = 0;
    std::vector<std::vector<std::string>> firstNames_;  // per line of the first copy
    std::vector<std::string> seen_;
    LineShape shape_;
};

// Bounds of runs of whole classes, about equal in the lines their copies
// give the renamings to read, a few per thread so that a run of large
// classes does not leave the others waiting.
std::vector<std::size_t> ClassRunsOfEqualWork(const std::vector<CloneClassPlaces>& classes,
                                              int jobs) {
    const auto workOf = [](const CloneClassPlaces& c) {
        return c.copies.size() * static_cast<std::size_t>(std::clamp(c.length, 1, kRenamingLines));
    };
    std::size_t total = 0;
    for (const CloneClassPlaces& c : classes)
        total += workOf(c);
    const std::size_t runs = static_cast<std::size_t>(std::clamp(jobs, 1, 64)) * 4;
    std::vector<std::size_t> bounds{0};
    std::size_t done = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        done += workOf(classes[k]);
        if (done * runs >= total * bounds.size() && k + 1 < classes.size())
            bounds.push_back(k + 1);
    }
    bounds.push_back(classes.size());
    return bounds;
}

}  // namespace

void DescribeRenamedCopies(const DupDetector& d, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files,
                           std::vector<CloneClassPlaces>& classes, int jobs) {
    DescribeRenamedCopies(
        std::span<const int>(d.LineClass->data(), static_cast<std::size_t>(d.LineCount)),
        [&d](int k) { return CopyFromView(d.TranList.Get(k), d.TextStart); }, tranRows, rows, files,
        classes, jobs);
}

void DescribeRenamedCopies(std::span<const int> exactClasses,
                           const std::function<std::string_view(int entry)>& textOf,
                           const std::vector<int>& tranRows, const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files,
                           std::vector<CloneClassPlaces>& classes, int jobs) {
    // Whether a copy has its class's first copy's text: the same exact
    // classes, compared through prefix hashes in one step per copy.
    const PrefixHashes exact(std::vector<std::uint64_t>(exactClasses.begin(), exactClasses.end()));
    // Runs of whole classes of about equal work, each described on its own
    // thread with its own buffers: every class is described alone, so the
    // result is the same for any number of threads.
    std::vector<std::size_t> bounds = ClassRunsOfEqualWork(classes, jobs);
    RunOnJobs(static_cast<int>(bounds.size()) - 1, jobs, [&](int run) {
        Renamer renamer(textOf, tranRows, rows, files);
        // Copies of one text have the same renamings: the first of each
        // text in a class is described, the others take its renamings.
        std::unordered_map<std::uint64_t, std::size_t> described;  // text's hash → copy
        for (std::size_t k = bounds[static_cast<std::size_t>(run)];
             k < bounds[static_cast<std::size_t>(run) + 1]; ++k) {
            CloneClassPlaces& c = classes[k];
            const int first = c.copies.front().firstEntry;
            const std::uint64_t firstHash = exact.Of(first, c.length);
            bool started = false;
            described.clear();
            for (std::size_t i = 0; i < c.copies.size(); ++i) {
                ClonePlace& copy = c.copies[i];
                const std::uint64_t hash = exact.Of(copy.firstEntry, c.length);
                copy.identical = hash == firstHash;
                if (copy.identical)
                    continue;
                if (const auto same = described.find(hash); same != described.end()) {
                    copy.renamings = c.copies[same->second].renamings;
                    continue;
                }
                if (!started)
                    renamer.StartClass(first, c.length);
                started = true;
                copy.renamings = renamer.RenamingsOf(copy.firstEntry);
                described.emplace(hash, i);
            }
        }
    });
}

}  // namespace twinscope
