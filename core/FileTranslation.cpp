#include "core/FileTranslation.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/EngineJobs.h"
#include "engine/WorkerPool.h"

namespace twinscope {

namespace {

const StringList* RulesOf(const std::optional<StringList>& list) {
    return list ? &*list : nullptr;
}

using SharedRules = std::shared_ptr<const CommentRules>;

// The comment rules of each file: each rule set once, however many files
// share it, so that a part costs no rule parsing or indexing of its own.
std::vector<SharedRules> CommentRulesOfFiles(const std::vector<FileRules>& fileRules) {
    std::unordered_map<const StartupSettings*, SharedRules> built;
    std::vector<SharedRules> out;
    out.reserve(fileRules.size());
    for (const FileRules& f : fileRules) {
        SharedRules& rules = built[f.rules];
        if (!rules)
            rules = CommentRulesOf(f.rules);
        out.push_back(rules);
    }
    return out;
}

std::unique_ptr<DupDetector> DetectorWith(const StartupSettings* s, SharedRules rules,
                                          int threshold, int jobs) {
    auto detector = std::make_unique<DupDetector>(threshold, s != nullptr && s->naturalLanguage,
                                                  std::move(rules));
    detector->Jobs = jobs;
    return detector;
}

// A detector for file's part, of the rules that CommentRulesOfFiles built.
std::unique_ptr<DupDetector> DetectorOfFile(const FileRules* fileRules,
                                            const std::vector<SharedRules>& comments, int file,
                                            int threshold, int jobs) {
    if (fileRules == nullptr)
        return DetectorWith(nullptr, nullptr, threshold, jobs);
    return DetectorWith(fileRules->rules, comments[static_cast<std::size_t>(file)], threshold,
                        jobs);
}

struct Part {
    int from = 0;  // listing rows [from, to)
    int to = 0;
    int file = 0;
};

std::vector<Part> PartsOf(int count, const std::vector<RowOrigin>& rows) {
    std::vector<Part> parts;
    if (rows.empty()) {
        parts.push_back({0, count, 0});
        return parts;
    }
    for (int from = 0; from < count;) {
        const int file = rows[static_cast<std::size_t>(from)].file;
        int to = from + 1;
        while (to < count && rows[static_cast<std::size_t>(to)].file == file)
            ++to;
        parts.push_back({from, to, file});
        from = to;
    }
    return parts;
}

// What one thread translated: the entries of its parts, in order.
struct Translated {
    StringList entries;
    LexedEntries lexed;
    int width = 0;  // LineNoWidth of the first part with entries
    std::exception_ptr failure;
};

const FileRules* RulesOfFile(const std::vector<FileRules>& fileRules, int file) {
    const auto k = static_cast<std::size_t>(file);
    return k < fileRules.size() ? &fileRules[k] : nullptr;
}

// Translates one part into detector (new, of the file's rules) and lexed.
void TranslatePart(const StringList& listing, const std::vector<RowOrigin>& rows, int textColumn,
                   const FileRules* rules, const Part& p, DupDetector& detector,
                   LexedEntries& lexed) {
    const StartupSettings* settings = rules != nullptr ? rules->rules : nullptr;
    if (rules != nullptr && rules->lexer && settings != nullptr && !settings->naturalLanguage) {
        const bool header = !rows.empty() && rows[static_cast<std::size_t>(p.from)].fileLine == 0;
        TranslateLexed(detector, textColumn, listing, p.from, p.to, *rules->lexer, header, lexed);
        return;
    }
    const int before = detector.TranList.Count();
    detector.TranslateListing(textColumn, listing, p.from, p.to);
    lexed.AppendNotLexed(static_cast<std::size_t>(detector.TranList.Count() - before));
}

void TranslateParts(const StringList& listing, const std::vector<RowOrigin>& rows, int textColumn,
                    const std::vector<FileRules>& fileRules,
                    const std::vector<SharedRules>& comments, int threshold, int jobs,
                    std::span<const Part> parts, Translated& out) {
    try {
        for (const Part& p : parts) {
            const FileRules* rules = RulesOfFile(fileRules, p.file);
            const auto detector = DetectorOfFile(rules, comments, p.file, threshold, jobs);
            // The part's entries go straight after those of the parts before
            // it, in the share's one list: no copy, and the blocks' spare
            // ends are filled by the next part.
            const int before = out.entries.Count();
            detector->TranList = std::move(out.entries);
            TranslatePart(listing, rows, textColumn, rules, p, *detector, out.lexed);
            out.entries = std::move(detector->TranList);
            if (out.entries.Count() > before && out.width == 0)
                out.width = detector->LineNoWidth;
        }
    } catch (...) {
        out.failure = std::current_exception();
    }
}

}  // namespace

std::shared_ptr<const CommentRules> CommentRulesOf(const StartupSettings* s) {
    if (s == nullptr)
        return CommentRules::None();
    return CommentRules::Make(RulesOf(s->blockCommentRules), RulesOf(s->appendedCommentRules),
                              RulesOf(s->wholeLineCommentRules));
}

std::unique_ptr<DupDetector> DetectorFor(const StartupSettings* s, int threshold, int jobs) {
    return DetectorWith(s, CommentRulesOf(s), threshold, jobs);
}

std::unique_ptr<DupDetector> TranslatePerFile(const StringList& listing,
                                              const std::vector<RowOrigin>& rows, int textColumn,
                                              const std::vector<FileRules>& fileRules,
                                              int threshold, int jobs, LexedEntries& lexed) {
    const std::vector<Part> parts = PartsOf(listing.Count(), rows);
    const std::vector<SharedRules> comments = CommentRulesOfFiles(fileRules);
    if (parts.size() == 1) {
        // One file: its detector translates the listing in place, as the
        // whole-listing path does, without a copy of every line.
        const FileRules* rules = RulesOfFile(fileRules, parts.front().file);
        auto detector = DetectorOfFile(rules, comments, parts.front().file, threshold, jobs);
        TranslatePart(listing, rows, textColumn, rules, parts.front(), *detector, lexed);
        if (detector->LineCount > 0)
            detector->BuildLineClasses();
        return detector;
    }
    // Contiguous runs of parts of about equal numbers of rows, a few per
    // thread: a thread that finishes early (its lines lexed faster, or the
    // machine busy elsewhere) takes the next share.
    const std::vector<std::span<const Part>> shares =
        EqualShares(std::span<const Part>(parts), jobs > 1 ? 4 * jobs : 1,
                    [](const Part& p) { return static_cast<long long>(p.to - p.from); });
    std::vector<Translated> results(shares.size());
    for (Translated& t : results)
        t.lexed.withShapes = lexed.withShapes;
    // Each share writes only its own result: the same for any number of threads.
    RunOnJobs(static_cast<int>(shares.size()), jobs, [&](int t) {
        const auto k = static_cast<std::size_t>(t);
        TranslateParts(listing, rows, textColumn, fileRules, comments, threshold, jobs, shares[k],
                       results[k]);
    });

    auto joined = DetectorFor(nullptr, threshold, jobs);
    int width = 0;
    std::size_t total = 0;
    for (const Translated& t : results) {
        if (t.failure)
            std::rethrow_exception(t.failure);
        if (width == 0)
            width = t.width;
        total += static_cast<std::size_t>(t.entries.Count());
    }
    std::vector<StringList> entries;
    entries.reserve(results.size());
    // With shapes, each share's shapes too are joined on the threads.
    std::vector<StringList> shapes;
    if (lexed.withShapes)
        shapes.push_back(std::move(lexed.shapes));
    for (Translated& t : results) {
        entries.push_back(std::move(t.entries));
        if (lexed.withShapes)
            shapes.push_back(std::move(t.lexed.shapes));
    }
    lexed.tokens.reserve(lexed.tokens.size() + total);
    // The entries joined beside the lexed lines appended and the shapes joined.
    RunSideBySide(
        jobs, [&] { joined->TranList = StringList::Joined(entries, jobs); },
        [&] {
            for (Translated& t : results) {
                lexed.AppendAll(std::move(t.lexed));
                t = Translated{};  // its entries taken over: the rest goes back now
            }
            if (lexed.withShapes)
                lexed.shapes = StringList::Joined(shapes, jobs);
        });
    joined->FinishTranList(textColumn, width);
    return joined;
}

}  // namespace twinscope
