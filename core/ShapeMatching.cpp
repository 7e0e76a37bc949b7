#include "core/ShapeMatching.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/PrefixHashes.h"
#include "core/ShapeLineNames.h"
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
    if (shapes)
        out.hashes.assign(n, 0);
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
                // Room only for a file whose lines did not all lex.
                const auto first = lexed ? lexed->tokens.begin() : out.tokens.begin();
                const bool allLexed =
                    lexed && std::all_of(first + static_cast<std::ptrdiff_t>(from),
                                         first + static_cast<std::ptrdiff_t>(to),
                                         [](int t) { return t != LexedEntries::kNotLexed; });
                shaped.assign(allLexed ? 0 : to - from, std::string());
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
                std::span<const std::uint64_t>(hashes), [&](std::size_t a, std::size_t b) {
                    return shapeOf(from + a) == shapeOf(from + b);
                });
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
                if (next < marks.size() && marks[next].line == k - from) {
                    AppendRepeatMark(entry, marks[next++].period);
                    out.hashes[k] = TextFingerprint(CopyFromView(entry, d.TextStart));
                } else {
                    out.hashes[k] = hashes[k - from];
                }
                part.Append(entry);
            }
            from = to;
        }
    });
    if (shapes) {
        out.detector = std::make_unique<DupDetector>(2, false, nullptr);
        out.detector->Jobs = jobs;
        DupDetector& s = *out.detector;
        s.TranList = StringList::Joined(parts, jobs);
        s.FinishTranList(d.TextColumn, d.LineNoWidth);
    }
    return out;
}

namespace {

// Between the names of a renaming.
constexpr std::string_view kArrow = " \u2192 ";

// Renamings are looked for in this many lines of a copy at most.
constexpr int kRenamingLines = 16;

// Pairs the names of a copy with those of its class's first copy, line by
// line, until kMaxRenamings are found or kRenamingLines are read. Buffers are
// kept from copy to copy: classes of thousands of copies are common.
class Renamer {
public:
    Renamer(std::span<const int> exactClasses, const std::function<std::string_view(int)>& textOf,
            const ShapeLineNames& lexed)
        : exact_(exactClasses), textOf_(textOf), lexed_(lexed) {}

    void StartClass(int first, int length, std::optional<ShapeLanguage> language) {
        first_ = first;
        lines_ = std::min(length, kRenamingLines);
        language_ = language;
        if (!language_)
            return;
        firstLines_.resize(static_cast<std::size_t>(lines_));
        ShapeState state;
        for (int i = 0; i < lines_; ++i) {
            FirstLine& line = firstLines_[static_cast<std::size_t>(i)];
            line.fromRest = state.AtRest();
            if (NamesOf(first + i, state, line.names)) {
                // Lexed here: the names are kept, out of the lexer's reuse.
                line.owned.swap(shape_.identifiers);
                ViewsOf(line.owned, line.names);
            }
            line.after = state;
        }
    }

    std::vector<std::string> RenamingsOf(int start) {
        std::vector<std::string> renamings;
        if (!language_)
            return renamings;
        ShapeState state;
        for (int i = 0; i < lines_ && renamings.size() < kMaxRenamings; ++i) {
            const FirstLine& line = firstLines_[static_cast<std::size_t>(i)];
            // A line of the first copy's text, read from where that one was
            // read, has its names: nothing to pair, and the state it leaves
            // is known.
            if (line.fromRest && state.AtRest() &&
                ExactClass(start + i) == ExactClass(first_ + i)) {
                state = line.after;
                continue;
            }
            NamesOf(start + i, state, names_);
            const std::vector<std::string_view>& theirs = line.names;
            for (std::size_t n = 0;
                 n < names_.size() && n < theirs.size() && renamings.size() < kMaxRenamings; ++n) {
                const std::string_view from = theirs[n];
                const std::string_view to = names_[n];
                if (from == to)
                    continue;
                if (std::any_of(renamings.begin(), renamings.end(), [&](const std::string& r) {
                        return r.size() == from.size() + kArrow.size() + to.size() &&
                               r.starts_with(from) && r.ends_with(to) &&
                               std::string_view(r).substr(from.size(), kArrow.size()) == kArrow;
                    }))
                    continue;
                std::string pair;
                pair.reserve(from.size() + kArrow.size() + to.size());
                pair.append(from).append(kArrow).append(to);
                renamings.push_back(std::move(pair));
            }
        }
        return renamings;
    }

private:
    struct FirstLine {
        std::vector<std::string_view> names;  // the identifiers, in line order
        std::vector<std::string> owned;       // what names views when not lexed_'s
        bool fromRest = false;                // read with nothing of an earlier line open
        ShapeState after;                     // what the line leaves open
    };

    int ExactClass(int k) const { return exact_[static_cast<std::size_t>(k)]; }

    static void ViewsOf(const std::vector<std::string>& texts,
                        std::vector<std::string_view>& views) {
        views.assign(texts.begin(), texts.end());
    }

    // Entry k's names read from state, which they update: lexed once before
    // where the line starts at rest, else lexed here, into shape_ (true).
    bool NamesOf(int k, ShapeState& state, std::vector<std::string_view>& names) {
        if (state.AtRest() && lexed_.Find(k, *language_, names))
            return false;
        ShapeOptions namesOnly;
        namesOnly.shape = false;
        ShapeInto(textOf_(k), ShapeSyntax::Of(*language_), state, shape_, namesOnly);
        ViewsOf(shape_.identifiers, names);
        return true;
    }

    std::span<const int> exact_;
    const std::function<std::string_view(int)>& textOf_;
    const ShapeLineNames& lexed_;
    std::optional<ShapeLanguage> language_;
    int first_ = 0;
    int lines_ = 0;
    std::vector<FirstLine> firstLines_;  // of the first copy, lines_ of them
    std::vector<std::string_view> names_;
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

// What a copy's renamings come from.
constexpr int kIdentical = -2;  // none: it has the first copy's text
constexpr int kDescribed = -1;  // its own lines; else the index of an earlier copy of its text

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
    // Runs of whole classes of about equal work, each on its own thread with
    // its own buffers: every class is described alone, so the result is the
    // same for any number of threads.
    const std::vector<std::size_t> bounds = ClassRunsOfEqualWork(classes, jobs);
    const auto eachRun = [&](const auto& step) {
        RunOnJobs(static_cast<int>(bounds.size()) - 1, jobs, [&](int run) {
            for (std::size_t k = bounds[static_cast<std::size_t>(run)];
                 k < bounds[static_cast<std::size_t>(run) + 1]; ++k)
                step(k);
        });
    };
    // Whether a copy has its class's first copy's text: the same exact
    // classes, compared through prefix hashes in one step per copy. Copies
    // of one text have the same renamings: the first of each text in a class
    // is described, the others take its renamings.
    std::vector<std::vector<int>> sourceOf(classes.size());
    // A gapped copy is compared piece by piece: its renamings are those of
    // its first piece that differs (per copy; -1 where none does).
    std::vector<std::vector<int>> pieceOf(classes.size());
    {
        const PrefixHashes exact(exactClasses, jobs);
        eachRun([&](std::size_t k) {
            CloneClassPlaces& c = classes[k];
            std::vector<int>& source = sourceOf[k];
            source.assign(c.copies.size(), kIdentical);
            if (c.gapped) {
                const std::vector<std::pair<int, int>>& model = c.copies.front().pieces;
                pieceOf[k].assign(c.copies.size(), -1);
                for (std::size_t i = 0; i < c.copies.size(); ++i) {
                    ClonePlace& copy = c.copies[i];
                    for (std::size_t p = 0; p < model.size() && p < copy.pieces.size(); ++p) {
                        const auto [first, length] = model[p];
                        if (exact.Of(copy.pieces[p].first, length) == exact.Of(first, length))
                            continue;
                        copy.identical = false;
                        source[i] = kDescribed;
                        pieceOf[k][i] = static_cast<int>(p);
                        break;
                    }
                }
                return;
            }
            const std::uint64_t firstHash = exact.Of(c.copies.front().firstEntry, c.length);
            std::unordered_map<std::uint64_t, int> described;  // text's hash → copy
            for (std::size_t i = 0; i < c.copies.size(); ++i) {
                ClonePlace& copy = c.copies[i];
                const std::uint64_t hash = exact.Of(copy.firstEntry, c.length);
                copy.identical = hash == firstHash;
                if (copy.identical)
                    continue;
                const auto [at, added] = described.emplace(hash, static_cast<int>(i));
                source[i] = added ? kDescribed : at->second;
            }
        });
    }
    // Each copy of gapped class k that differs, with the first copy's piece
    // it differs in (first, length) and its own piece's first entry.
    const auto eachDifferingPiece = [&](std::size_t k, const auto& step) {
        const CloneClassPlaces& c = classes[k];
        const std::vector<std::pair<int, int>>& model = c.copies.front().pieces;
        for (std::size_t i = 0; i < c.copies.size(); ++i) {
            const int p = pieceOf[k][i];
            if (p < 0)
                continue;
            const auto [first, length] = model[static_cast<std::size_t>(p)];
            step(i, first, length, c.copies[i].pieces[static_cast<std::size_t>(p)].first);
        }
    };
    // The lines the renamings may read, each lexed once: those of the first
    // copy and the described ones, in the language of their class's first
    // copy (a line wanted in two languages is lexed in the first here and in
    // the other where it is read).
    std::vector<std::optional<ShapeLanguage>> languageOf(classes.size());
    std::vector<ShapeLineNames::Wanted> wanted;
    {
        std::vector<std::uint8_t> wantedIn(exactClasses.size(), 0);  // language + 1
        const auto want = [&](int from, int lines, ShapeLanguage language) {
            for (int e = from; e < from + lines; ++e) {
                std::uint8_t& in = wantedIn[static_cast<std::size_t>(e)];
                if (in == 0)
                    in = static_cast<std::uint8_t>(static_cast<int>(language) + 1);
            }
        };
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const CloneClassPlaces& c = classes[k];
            const std::vector<int>& source = sourceOf[k];
            if (std::find(source.begin(), source.end(), kDescribed) == source.end())
                continue;
            int file = -1;
            languageOf[k] = LanguageOfEntry(
                tranRows, rows, files, static_cast<std::size_t>(c.copies.front().firstEntry), file);
            if (!languageOf[k])
                continue;
            if (c.gapped) {
                eachDifferingPiece(k, [&](std::size_t, int first, int length, int theirs) {
                    const int lines = std::min(length, kRenamingLines);
                    want(first, lines, *languageOf[k]);
                    want(theirs, lines, *languageOf[k]);
                });
                continue;
            }
            const int lines = std::min(c.length, kRenamingLines);
            want(c.copies.front().firstEntry, lines, *languageOf[k]);
            for (std::size_t i = 0; i < c.copies.size(); ++i)
                if (source[i] == kDescribed)
                    want(c.copies[i].firstEntry, lines, *languageOf[k]);
        }
        for (std::size_t e = 0; e < wantedIn.size(); ++e)
            if (wantedIn[e] != 0)
                wanted.push_back(
                    {static_cast<int>(e), static_cast<ShapeLanguage>(wantedIn[e] - 1)});
    }
    const ShapeLineNames lexed(exactClasses.size(), wanted, textOf, jobs);
    wanted = {};
    RunOnJobs(static_cast<int>(bounds.size()) - 1, jobs, [&](int run) {
        Renamer renamer(exactClasses, textOf, lexed);
        for (std::size_t k = bounds[static_cast<std::size_t>(run)];
             k < bounds[static_cast<std::size_t>(run) + 1]; ++k) {
            CloneClassPlaces& c = classes[k];
            const std::vector<int>& source = sourceOf[k];
            if (c.gapped) {
                eachDifferingPiece(k, [&](std::size_t i, int first, int length, int theirs) {
                    renamer.StartClass(first, length, languageOf[k]);
                    c.copies[i].renamings = renamer.RenamingsOf(theirs);
                });
                continue;
            }
            bool started = false;
            for (std::size_t i = 0; i < c.copies.size(); ++i) {
                if (source[i] == kIdentical)
                    continue;
                if (source[i] >= 0) {
                    c.copies[i].renamings = c.copies[static_cast<std::size_t>(source[i])].renamings;
                    continue;
                }
                if (!started)
                    renamer.StartClass(c.copies.front().firstEntry, c.length, languageOf[k]);
                started = true;
                c.copies[i].renamings = renamer.RenamingsOf(c.copies[i].firstEntry);
            }
        }
    });
}

}  // namespace twinscope
