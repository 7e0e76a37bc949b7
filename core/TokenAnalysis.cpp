#include "core/TokenAnalysis.h"

#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "core/CoveredClasses.h"
#include "core/FileTranslation.h"
#include "core/IgnoreMarkers.h"
#include "core/PrefixHashes.h"
#include "core/ShapeMatching.h"
#include "engine/CloneClasses.h"
#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

// The bytes that preparation put in front of each line of the files: the
// fresh numbers of a listing numbered anew ("0042 "), which every joined
// listing is; 0 for a listing that kept its own numbers, whose columns then
// count in the line as it stands with its number.
std::size_t NumberPrefix(const StringList& listing) {
    // (The text column would also skip the blanks that begin the first line
    // from every line, the window's reading of a listing: tokens are read
    // from the whole line.)
    const int count = listing.Count();
    if (count == 0)
        return 0;
    const std::string last = std::to_string(count);
    const std::size_t width = last.size();
    const std::string first = std::string(width - 1, '0') + "1 ";
    const std::string_view head = listing.Get(0);
    const std::string_view tail = listing.Get(count - 1);
    return head.starts_with(first) && tail.starts_with(last + " ") ? width + 1 : 0;
}

// The 1-based column of each listing row where the file's line begins, and
// so where it is lexed.
int LexColumn(const AnalysisResult& r) {
    const std::size_t prefix = NumberPrefix(r.listing);
    return prefix > 0 ? static_cast<int>(prefix) + 1 : std::max(r.textColumn, 1);
}

// Listing rows [from, to) of each file, in order: runs of rows of one file.
struct FileRows {
    int from = 0;
    int to = 0;
    int file = 0;
};

std::vector<FileRows> FileRowsOf(const AnalysisResult& r) {
    std::vector<FileRows> parts;
    const int count = r.listing.Count();
    if (r.rows.empty()) {
        parts.push_back({0, count, 0});
        return parts;
    }
    for (int from = 0; from < count;) {
        const int file = r.rows[static_cast<std::size_t>(from)].file;
        int to = from + 1;
        while (to < count && r.rows[static_cast<std::size_t>(to)].file == file)
            ++to;
        // A joined listing's header row names the file; it is not its text.
        const int first = r.rows[static_cast<std::size_t>(from)].fileLine == 0 ? from + 1 : from;
        parts.push_back({first, to, file});
        from = to;
    }
    return parts;
}

// The fingerprints of runs of tokens: a hash of each token text (with its
// length, so that no two runs of different texts share one by their joints),
// and prefix hashes over the run of them, so that a run's fingerprint costs
// the same for ten tokens or a million (a long table repeating itself gives
// a class at every shift, each nearly as long as the table).
class TokenFingerprints {
public:
    explicit TokenFingerprints(const TokenSequence& seq) : prefix_(TokenHashes(seq)) {}

    std::uint64_t Of(int first, int length) const {
        const std::uint64_t parts[2] = {kDomain, prefix_.Of(first, length)};
        return XXH3_64bits(parts, sizeof parts);
    }

private:
    static constexpr std::uint64_t kDomain = 0x746f6b656e730000ULL;  // "tokens"

    static std::vector<std::uint64_t> TokenHashes(const TokenSequence& seq) {
        std::vector<std::uint64_t> ofClass(seq.classTexts.size());
        for (std::size_t c = 0; c < ofClass.size(); ++c) {
            const std::string_view text = seq.classTexts[c];
            const std::uint64_t size = text.size();
            ofClass[c] = XXH3_64bits_withSeed(text.data(), text.size(), size);
        }
        // Sentinels end every run, so no fingerprint reads theirs.
        std::vector<std::uint64_t> hashes(seq.classes.size(), 0);
        for (std::size_t k = 0; k < hashes.size(); ++k) {
            const auto c = static_cast<std::size_t>(seq.classes[k]);
            if (c < ofClass.size())
                hashes[k] = ofClass[c];
        }
        return hashes;
    }

    PrefixHashes prefix_;
};

// Lines that hold a token, and lines that hold a token of a copy, each once.
CloneFigures TokenFigures(const std::vector<int>& tokenRows,
                          const std::vector<CloneClassPlaces>& classes) {
    const std::size_t n = tokenRows.size();
    std::vector<int> cover(n + 1, 0);
    for (const CloneClassPlaces& c : classes) {
        for (const ClonePlace& copy : c.copies) {
            ++cover[static_cast<std::size_t>(copy.firstEntry)];
            --cover[static_cast<std::size_t>(copy.firstEntry + c.length)];
        }
    }
    CloneFigures figures;
    int depth = 0;
    int lastRow = -1;
    bool lastDuplicated = false;
    for (std::size_t k = 0; k < n; ++k) {
        depth += cover[k];
        const int row = tokenRows[k];
        if (row < 0)
            continue;
        if (row != lastRow) {
            lastRow = row;
            lastDuplicated = false;
            ++figures.executableLines;
        }
        if (depth > 0 && !lastDuplicated) {
            lastDuplicated = true;
            ++figures.duplicatedLines;
        }
    }
    return figures;
}

// With shapes: whether the copy at start has the first copy's texts, and
// the names that took the places of the first copy's (kMaxRenamings at most).
// The names a renamed copy changed, read from its first kRenamingTokens
// tokens (the outputs name a few at most; a copy of a long table would
// otherwise cost its whole length, for every shift of it).
constexpr int kRenamingTokens = 4096;
void DescribeRenamedCopy(const TokenSequence& seq,
                         const std::function<std::string_view(std::size_t)>& text, int first,
                         int start, int length, ClonePlace& copy) {
    const std::string_view identifier(&kIdentifierMark, 1);
    for (int k = 0; k < std::min(length, kRenamingTokens); ++k) {
        const auto theirs = static_cast<std::size_t>(first + k);
        const auto ours = static_cast<std::size_t>(start + k);
        if (seq.classTexts[static_cast<std::size_t>(seq.classes[ours])] != identifier)
            continue;
        const std::string_view from = text(theirs);
        const std::string_view to = text(ours);
        if (from == to)
            continue;
        std::string pair = std::string(from) + " \u2192 " + std::string(to);
        if (std::find(copy.renamings.begin(), copy.renamings.end(), pair) == copy.renamings.end())
            copy.renamings.push_back(std::move(pair));
        if (copy.renamings.size() == kMaxRenamings)
            return;
    }
}

}  // namespace

bool HasTokens(const TokenSequence& tokens) {
    return std::any_of(tokens.rows.begin(), tokens.rows.end(), [](int row) { return row >= 0; });
}

TokenSequence LexTokens(const AnalysisRequest& in, AnalysisResult& r) {
    TokenSequenceInput input;
    input.listing = &r.listing;
    input.textColumn = LexColumn(r);
    input.shape = in.shape;
    input.jobs = in.jobs;
    input.keepImports = in.keepImports;
    std::vector<bool> ignored;
    if (in.ignoreMarkers) {
        ignored = IgnoredRows(r.listing, r.rows, r.ignoreNotes, in.jobs);
        input.ignoredRows = &ignored;
    }
    // Each rule set once, however many files share it.
    std::unordered_map<const StartupSettings*, std::shared_ptr<const CommentRules>> rules;
    for (const FileRows& part : FileRowsOf(r)) {
        const auto k = static_cast<std::size_t>(part.file);
        if (k >= in.rules.fileRules.size() || part.from >= part.to)
            continue;
        const FileRules& f = in.rules.fileRules[k];
        if (!f.lexer || f.rules == nullptr || f.rules->naturalLanguage)
            continue;
        std::shared_ptr<const CommentRules>& set = rules[f.rules];
        if (!set)
            set = CommentRulesOf(f.rules);
        input.files.push_back({part.from, part.to, *f.lexer, set.get()});
    }
    return BuildTokenSequence(input);
}

void FindTokenClasses(const AnalysisRequest& in, AnalysisResult& r, TokenSequence&& seq) {
    const int threshold = std::max(in.minTokens, 2);
    std::vector<CloneClass> found = FindCloneClasses(seq.classes, threshold - 1);
    // Offsets in the lexed text from where it begins in the row; the bytes
    // of the row before the prefix are none of the file's.
    const std::size_t prefix = NumberPrefix(r.listing);
    const auto lexedFrom = static_cast<std::size_t>(LexColumn(r) - 1);
    const auto column = [&](std::size_t offset) {
        const std::size_t inRow = lexedFrom + offset;
        return static_cast<int>(
            std::min<std::size_t>(inRow - std::min(inRow, prefix) + 1, INT_MAX));
    };
    const auto origin = [&](int row) {
        return row >= 0 && static_cast<std::size_t>(row) < r.rows.size()
                   ? r.rows[static_cast<std::size_t>(row)]
                   : RowOrigin{};
    };
    // A token's text as the file has it.
    const auto text = [&](std::size_t k) {
        const std::string_view row = r.listing.Get(seq.rows[k]);
        const TokenColumns c = seq.columns[k];
        return row.substr(std::min(row.size(), lexedFrom + c.begin), c.end - c.begin);
    };
    const TokenFingerprints fingerprints(seq);
    r.classes.resize(found.size());
    RunOnJobs(static_cast<int>(found.size()), in.jobs, [&](int k) {
        CloneClass& c = found[static_cast<std::size_t>(k)];
        CloneClassPlaces& out = r.classes[static_cast<std::size_t>(k)];
        out.length = c.length;
        out.tokens = c.length;
        out.tokenRun = true;
        out.fingerprint = fingerprints.Of(c.starts.front(), c.length);
        out.copies.reserve(c.starts.size());
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const auto first = static_cast<std::size_t>(c.starts[i]);
            const std::size_t last = first + static_cast<std::size_t>(c.length) - 1;
            const RowOrigin from = origin(seq.rows[first]);
            const RowOrigin to = origin(seq.rows[last]);
            ClonePlace place;
            place.firstEntry = c.starts[i];
            place.file = from.file;
            place.firstLine = from.fileLine;
            place.lastFile = to.file;
            place.lastLine = to.fileLine;
            if (place.Known()) {
                place.firstColumn = column(seq.columns[first].begin);
                place.lastColumn = column(seq.columns[last].end - 1);
            }
            place.overlaps = (i > 0 && c.starts[i - 1] + c.length > c.starts[i]) ||
                             (i + 1 < c.starts.size() && c.starts[i] + c.length > c.starts[i + 1]);
            out.copies.push_back(place);
        }
        c.starts = {};
    });
    SortClonePlaces(r.classes);
    // A run of similar entries also matches itself shifted (CoveredClasses.h).
    DropCoveredClasses(r.classes);
    if (in.shape && in.renamings) {
        // Whether a copy's texts are the first copy's, through prefix hashes
        // of the texts as written: one step per copy, however long.
        std::vector<std::uint64_t> written(seq.classes.size(), 0);
        for (std::size_t k = 0; k < written.size(); ++k) {
            if (seq.IsToken(k)) {
                const std::string_view t = text(k);
                written[k] = XXH3_64bits_withSeed(t.data(), t.size(), t.size());
            }
        }
        const PrefixHashes asWritten(written);
        written = {};
        RunOnJobs(static_cast<int>(r.classes.size()), in.jobs, [&](int k) {
            CloneClassPlaces& c = r.classes[static_cast<std::size_t>(k)];
            const int first = c.copies.front().firstEntry;
            const std::uint64_t firstHash = asWritten.Of(first, c.length);
            for (std::size_t i = 1; i < c.copies.size(); ++i) {
                ClonePlace& copy = c.copies[i];
                copy.identical = asWritten.Of(copy.firstEntry, c.length) == firstHash;
                if (!copy.identical)
                    DescribeRenamedCopy(seq, text, first, copy.firstEntry, c.length, copy);
            }
        });
    }
    r.tranRows = std::move(seq.rows);
    r.figures = TokenFigures(r.tranRows, r.classes);
}

}  // namespace twinscope
