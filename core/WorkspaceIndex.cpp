#include "core/WorkspaceIndex.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/Clones.h"
#include "core/FileTranslation.h"
#include "core/IgnoreMarkers.h"
#include "core/ListingFile.h"
#include "core/ListingRows.h"
#include "core/RunText.h"
#include "core/ShapeMatching.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/Listing.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// What a file on disk is while it stays unchanged.
struct DiskIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;  // ns
    long long changed = 0;
    bool operator==(const DiskIdentity&) const = default;
};

std::optional<DiskIdentity> IdentityOf(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    auto ns = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
    return DiskIdentity{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// How the comment rules of a file were chosen, as far as its translation goes.
struct RulesKey {
    const StartupSettings* rules = nullptr;
    std::string name;
    std::optional<ShapeSyntax> lexer;
    bool operator==(const RulesKey&) const = default;
};

RulesKey KeyOf(const FileRules& r) {
    return RulesKey{r.rules, r.name, r.lexer};
}

int DecimalDigits(long long n) {
    int w = 1;
    while (n >= 10) {
        n /= 10;
        ++w;
    }
    return w;
}

// Appends the number field that NumberLines gives row (0-based) of a listing
// whose numbers take width digits, and the blank after it.
void AppendField(std::string& out, int row, int width) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(width) + 1);
    unsigned value = static_cast<unsigned>(row) + 1;
    for (int d = width; d-- > 0; value /= 10)
        out[at + static_cast<std::size_t>(d)] = static_cast<char>('0' + value % 10);
    out[at + static_cast<std::size_t>(width)] = ' ';
}

int LeadingWhite(std::string_view text) {
    int n = 0;
    while (static_cast<std::size_t>(n) < text.size() &&
           IsWhite(static_cast<unsigned char>(text[static_cast<std::size_t>(n)])))
        ++n;
    return n;
}

// Rows beyond what a listing's int indexes reach are the full run's to refuse.
constexpr long long kMaxRows = 1LL << 30;

std::string HeaderOf(const std::string& name) {
    return "0 " + name;
}

// What the options of a run change in every file's translation.
std::string SettingsKeyOf(const AnalysisRequest& in) {
    const bool tokens = in.shape || in.minTokens > 0;
    return std::string(in.shape ? "s" : "-") + (tokens ? "t" : "-") +
           (in.ignoreMarkers ? "i" : "-") + (in.keepImports ? "k" : "-");
}

}  // namespace

struct WorkspaceIndex::FileData {
    // The contents: their fingerprint, and for a file on disk what it was
    // when read (trusted: unchanged while it stays).
    bool read = false;
    std::uint64_t contentHash = 0;
    std::size_t contentSize = 0;
    DiskIdentity disk;
    bool diskTrusted = false;

    StringList lines;  // the non-blank lines
    std::vector<int> fileLines;

    // The translation, valid for these rules and text shift.
    bool translated = false;
    RulesKey rules;
    int shift = 0;               // columns of the text that the listing's number field takes in
    std::vector<int> entryRows;  // per entry: row in the file's part (0: its header)
    std::vector<int> tokens;     // per entry, when counted
    std::vector<std::uint64_t> hashes;    // per entry: TextFingerprint of what its class compares
    std::vector<int> ignoredEntries;      // entries of rows in ignored regions
    std::vector<int> importEntries;       // entries of import lines, unless kept
    std::vector<IgnoreMarkerNote> notes;  // rows of the part
    // Per entry, the number of what follows its number field in the index's
    // table of texts (and of its shape in shape mode), held for this file.
    std::vector<int> classes;
    std::vector<int> shapeClasses;
    // What a translation on a worker thread found, until the classes are
    // numbered on the index's thread.
    StringList texts;
    StringList shapes;

    int Rows() const { return lines.Empty() ? 0 : lines.Count() + 1; }
};

namespace {

using FileData = WorkspaceIndex::FileData;

// A file modified this close to its reading may change again within the
// clock's granularity without a new time: it is read again next time.
constexpr long long kRacyNs = 2'000'000'000LL;

long long NowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// Brings f to the contents of name, cut into lines; the translation stays
// while the bytes are the same.
void Refresh(FileData& f, const std::string& name, const ContentOverlay* overlay) {
    auto take = [&](std::string_view bytes) {
        const std::uint64_t hash = TextFingerprint(bytes);
        if (f.read && f.contentHash == hash && f.contentSize == bytes.size())
            return;
        StringList lines;
        std::vector<int> fileLines;
        AppendLinesOfFile(name, bytes, lines, fileLines);
        f.lines = std::move(lines);
        f.fileLines = std::move(fileLines);
        f.read = true;
        f.contentHash = hash;
        f.contentSize = bytes.size();
        f.translated = false;  // its classes stay held until they are replaced
    };
    if (overlay) {
        if (const auto text = overlay->find(name); text != overlay->end()) {
            f.diskTrusted = false;
            take(text->second);
            return;
        }
    }
    const long long started = NowNs();
    const std::optional<DiskIdentity> id = IdentityOf(name);
    if (!id)
        throw LoadError("not a regular file: " + name);  // Analyse words it
    if (f.read && f.diskTrusted && f.disk == *id)
        return;
    take(ReadFileBytes(name));
    f.disk = *id;
    f.diskTrusted = IdentityOf(name) == id && id->modified < started - kRacyNs &&
                    id->changed < started - kRacyNs;
}

// Translates the part of file f (its header and its lines) as a joined
// listing would have it, with the number field of the part's own listing
// cut off each entry.
void Translate(FileData& f, const std::string& name, const FileRules& rules, int shift,
               const AnalysisRequest& in) {
    f.translated = false;
    f.entryRows.clear();
    f.texts = StringList();
    f.tokens.clear();
    f.hashes.clear();
    f.shapes = StringList();
    f.ignoredEntries.clear();
    f.importEntries.clear();
    f.notes.clear();
    if (f.lines.Empty()) {
        f.translated = true;
        f.rules = KeyOf(rules);
        f.shift = shift;
        return;
    }
    StringList part;
    part.Reserve(f.lines.Count() + 1);
    part.Append(HeaderOf(name));
    part.AppendAll(f.lines);
    std::vector<RowOrigin> rows;
    rows.reserve(static_cast<std::size_t>(part.Count()));
    rows.push_back({0, 0});
    for (const int line : f.fileLines)
        rows.push_back({0, line});
    const int fieldEnd = NumberLines(part);  // the field and its blank: fieldEnd - 1 bytes
    const int textColumn = fieldEnd + shift;
    const auto cut = static_cast<std::size_t>(fieldEnd - 1);

    LexedEntries lexed;
    lexed.withShapes = in.shape;
    const std::vector<FileRules> partRules{rules};
    const auto d = TranslatePerFile(part, rows, textColumn, partRules, 2, 1, lexed);
    f.entryRows = TranListRows(*d, part);
    for (const auto& e : d->TranList.Entries())
        f.texts.Append(e.text.substr(cut));
    if (in.shape || in.minTokens > 0) {
        const std::vector<std::string> files{name};
        LineShapes shapes = BuildLineShapes(*d, f.entryRows, rows, files, in.shape, 1, &lexed);
        f.tokens = std::move(shapes.tokens);
        if (shapes.detector) {
            for (const auto& e : shapes.detector->TranList.Entries())
                f.shapes.Append(e.text.substr(cut));
        }
    }
    const StringList& compared = in.shape ? f.shapes : f.texts;
    f.hashes.reserve(static_cast<std::size_t>(compared.Count()));
    for (const auto& e : compared.Entries())
        f.hashes.push_back(TextFingerprint(e.text));
    if (!in.keepImports)
        f.importEntries = lexed.imports;
    if (in.ignoreMarkers) {
        const std::vector<bool> ignored = IgnoredRows(part, rows, f.notes);
        for (std::size_t e = 0; e < f.entryRows.size(); ++e) {
            if (ignored[static_cast<std::size_t>(f.entryRows[e])])
                f.ignoredEntries.push_back(static_cast<int>(e));
        }
    }
    f.rules = KeyOf(rules);
    f.shift = shift;
    f.translated = true;
}

// Whether the index serves the request (else it goes to Analyse).
bool Indexable(const AnalysisRequest& in) {
    return in.multiFileRun && in.rules.perFile && !in.matchLines && in.cloneClasses &&
           !in.makeDetector && !in.prepared && in.rules.fileRules.size() == in.files.size();
}

// Runs task(k) for k in [0, count) on up to jobs threads, this one among
// them; the first failure in order of k is raised once all have ended.
// RunOnJobs hands the tasks out in order of k: before each of its own, this thread calls
// before(k) for every k begun since it last did, in order (the request's
// progress and cancelling, asked on its thread). Once before returns false
// no further task begins, and false is returned.
template <typename Before, typename Task>
bool ForEachFile(int count, int jobs, Before before, Task task) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> stopped{false};
    int told = 0;  // this thread's
    auto tell = [&](int upTo) {
        for (; told < upTo; ++told) {
            if (!before(told)) {
                stopped = true;
                return;
            }
        }
    };
    RunOnJobs(count, jobs, [&](int k) {
        if (std::this_thread::get_id() == caller)
            tell(k + 1);
        if (stopped)
            return;
        try {
            task(k);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& e : failures) {
        if (e)
            std::rethrow_exception(e);
    }
    if (!stopped)
        tell(count);  // the files that other threads ended with
    return !stopped;
}

// What a run that was cancelled gives, as Analyse gives it.
AnalysisResult CancelledRun(const AnalysisRequest& in) {
    AnalysisResult r;
    r.files = in.files;
    r.multiFileRun = in.multiFileRun;
    r.stop.reason = StopReason::Cancelled;
    return r;
}

}  // namespace

// The classes of the last run, from which the next one regroups.
struct WorkspaceIndex::Grouping {
    std::vector<std::string> files;
    int threshold = 0;
    int minTokens = 0;
    std::vector<std::size_t> at;  // first entry of each file
    std::vector<CloneClassPlaces> classes;
};

namespace {

// The classes after one file changed, from those before. A class whose run
// holds a line of a class that the file had neither before nor has now
// cannot have a copy in the file, and no copy of its run came or went: it
// stays as it was, its copies after the file moved by the entries the file
// gained. The others are found again over the stretches of lines whose
// classes the file had or has, each with the line before and after it (the
// lines that tell where a copy could extend) and a separator: the copies of
// a run in those stretches, their neighbours and so their classes are those
// of the whole array. Of what that finds, the classes whose runs lie in the
// stretches are the new ones; the others, cut off at a stretch's end, are
// those that stay.
class Regrouping {
public:
    Regrouping(const CloneInput& all, const WorkspaceIndex::Grouping& before,
               const std::vector<std::size_t>& at, std::size_t file,
               const std::vector<int>& classesBefore, long long above)
        : all_(all), before_(before), at_(at), file_(file) {
        const std::vector<int>& grouped = *all.lineClasses;
        member_.assign(static_cast<std::size_t>(above), 0);
        for (const int id : classesBefore) {
            if (id >= 0 && id < above)
                member_[static_cast<std::size_t>(id)] = 1;
        }
        for (std::size_t j = at[file]; j < at[file + 1]; ++j) {
            if (grouped[j] < above)
                member_[static_cast<std::size_t>(grouped[j])] = 1;
        }
        above_ = above;
    }

    // The classes whose runs lie in the stretches.
    std::vector<CloneClassPlaces> Found() const {
        const std::vector<int>& grouped = *all_.lineClasses;
        const std::size_t n = grouped.size();
        const std::size_t window = static_cast<std::size_t>(std::max(all_.threshold, 2));
        std::vector<int> classes;
        std::vector<int> where;  // per position: its entry; -1 for a separator
        int separator = static_cast<int>(above_ + static_cast<long long>(n));
        for (std::size_t j = 0; j < n;) {
            if (!Member(j)) {
                ++j;
                continue;
            }
            std::size_t end = j;
            while (end < n && Member(end))
                ++end;
            if (end - j >= window) {
                for (std::size_t k = j > 0 ? j - 1 : j; k < std::min(n, end + 1); ++k) {
                    classes.push_back(grouped[k]);
                    where.push_back(static_cast<int>(k));
                }
                classes.push_back(separator++);
                where.push_back(-1);
            }
            j = end;
        }
        if (classes.empty())
            return {};
        const std::size_t m = classes.size();
        std::vector<int> tranRows(m, -1);
        std::vector<int> tokens;
        std::vector<std::uint64_t> hashes(m, 0);
        const bool counted = !all_.lineTokens->empty();
        if (counted)
            tokens.assign(m, 0);
        for (std::size_t k = 0; k < m; ++k) {
            if (where[k] < 0)
                continue;
            const auto e = static_cast<std::size_t>(where[k]);
            tranRows[k] = (*all_.tranRows)[e];
            hashes[k] = (*all_.lineHashes)[e];
            if (counted)
                tokens[k] = (*all_.lineTokens)[e];
        }
        DupDetector stretches(2, false, nullptr);
        stretches.LineCount = static_cast<int>(m);
        stretches.TextStart = all_.detector->TextStart;
        CloneInput in = all_;
        in.detector = &stretches;
        in.lineClasses = &classes;
        in.tranRows = &tranRows;
        in.lineTokens = &tokens;
        in.lineHashes = &hashes;
        CloneFigures unused;
        std::vector<CloneClassPlaces> found = BuildClonePlaces(in, unused);
        std::erase_if(found, [&](CloneClassPlaces& c) {
            for (ClonePlace& copy : c.copies)
                copy.firstEntry = where[static_cast<std::size_t>(copy.firstEntry)];
            return !AllMembers(static_cast<std::size_t>(c.copies.front().firstEntry), c.length);
        });
        return found;
    }

    // The classes that stay, their copies where they are now; classes are
    // before's, moved out of it, since it is done with.
    std::vector<CloneClassPlaces> Kept(std::vector<CloneClassPlaces> classes) const {
        const long long from = static_cast<long long>(before_.at[file_]);
        const long long to = static_cast<long long>(before_.at[file_ + 1]);
        const long long moved = static_cast<long long>(at_[file_ + 1] - at_[file_]) - (to - from);
        std::vector<CloneClassPlaces> kept;
        for (CloneClassPlaces& now : classes) {
            const bool inFile =
                std::any_of(now.copies.begin(), now.copies.end(), [&](const auto& p) {
                    return p.firstEntry + now.length > from && p.firstEntry < to;
                });
            if (inFile)
                continue;
            for (ClonePlace& copy : now.copies) {
                if (copy.firstEntry >= to)
                    copy.firstEntry = static_cast<int>(copy.firstEntry + moved);
            }
            if (!AllMembers(static_cast<std::size_t>(now.copies.front().firstEntry), now.length))
                kept.push_back(std::move(now));
        }
        return kept;
    }

private:
    bool Member(std::size_t entry) const {
        const int id = (*all_.lineClasses)[entry];
        return id < above_ && member_[static_cast<std::size_t>(id)] != 0;
    }
    bool AllMembers(std::size_t first, int length) const {
        for (std::size_t j = first; j < first + static_cast<std::size_t>(length); ++j) {
            if (!Member(j))
                return false;
        }
        return true;
    }

    const CloneInput& all_;
    const WorkspaceIndex::Grouping& before_;
    const std::vector<std::size_t>& at_;
    std::size_t file_;
    long long above_ = 0;
    std::vector<char> member_;  // per class below above_: the file had or has it
};

}  // namespace

WorkspaceIndex::WorkspaceIndex(Detail detail) : detail_(detail) {}
WorkspaceIndex::~WorkspaceIndex() = default;

void WorkspaceIndex::Release(FileData& f) {
    for (const int id : f.classes)
        texts_.Release(id);
    for (const int id : f.shapeClasses)
        shapes_.Release(id);
    f.classes.clear();
    f.shapeClasses.clear();
}

void WorkspaceIndex::Forget(const std::string& name) {
    grouping_.reset();  // which held the file's classes
    if (const auto found = files_.find(name); found != files_.end()) {
        Release(*found->second);
        files_.erase(found);
    }
}

void WorkspaceIndex::Clear() {
    grouping_.reset();
    files_.clear();
    texts_.Clear();
    shapes_.Clear();
}

namespace {

// A stretch of the index's files whose entries one thread joins.
struct Share {
    std::size_t from = 0;  // files [from, to)
    std::size_t to = 0;
    StringList texts;
    StringList shapes;
};

}  // namespace

AnalysisResult WorkspaceIndex::Analyse(const AnalysisRequest& in) {
    last_ = RunFigures{};
    // Any end before the classes are grouped leaves nothing to regroup from.
    std::unique_ptr<Grouping> previous = std::move(grouping_);
    if (!Indexable(in))
        return twinscope::Analyse(in);
    const std::string settingsKey = SettingsKeyOf(in);
    if (settingsKey != settingsKey_) {
        Clear();
        previous.reset();
        settingsKey_ = settingsKey;
    }
    // The files of this run, each once; the others are let go.
    std::vector<FileData*> data(in.files.size());
    {
        std::map<std::string, std::unique_ptr<FileData>, std::less<>> kept;
        for (std::size_t k = 0; k < in.files.size(); ++k) {
            auto& slot = kept[in.files[k]];
            if (!slot) {
                auto old = files_.find(in.files[k]);
                slot = old != files_.end() ? std::move(old->second) : std::make_unique<FileData>();
            }
            data[k] = slot.get();
        }
        for (auto& [name, f] : files_) {
            if (f)
                Release(*f);
        }
        files_ = std::move(kept);
    }
    // A name listed twice is read and translated by its first listing only.
    std::vector<char> first(in.files.size(), 0);
    {
        std::set<std::string_view> seen;
        for (std::size_t k = 0; k < in.files.size(); ++k)
            first[k] = seen.insert(in.files[k]).second ? 1 : 0;
    }
    const int count = static_cast<int>(in.files.size());
    // Asked on this thread between files and before each step. A run that
    // ends so keeps the files it has read and the translations it has
    // numbered, each file whole: the next one goes on from there (and groups
    // every class anew).
    auto cancelled = [&in] { return in.cancelled && in.cancelled(); };
    bool told = false;  // a phase
    auto begin = [&](AnalysisPhase phase) {
        if (cancelled())
            return false;
        if (in.phase)
            in.phase(phase);
        told = true;
        return true;
    };
    // The full run where the index gives up, its files counted already.
    auto full = [&in, &told] {
        AnalysisRequest again = in;
        again.progress = nullptr;
        if (told)
            again.phase = nullptr;
        return twinscope::Analyse(again);
    };
    try {
        const bool read = ForEachFile(
            count, in.jobs,
            [&](int k) {
                if (cancelled())
                    return false;
                if (in.progress)
                    in.progress(k, count);
                return true;
            },
            [&](int k) {
                const auto i = static_cast<std::size_t>(k);
                if (first[i])
                    Refresh(*data[i], in.files[i], in.overlay);
            });
        if (!read)
            return CancelledRun(in);
    } catch (const Error&) {
        Clear();
        return full();  // which words the failure
    }
    // The listing's number field takes in as much of the text as the first
    // line after the first header begins with white space (PrepareListing's
    // separator); a listing whose first line begins with a digit keeps a
    // numbering of its own, and the full run decides it.
    int shift = -1;
    long long totalRows = 0;
    for (std::size_t k = 0; k < in.files.size(); ++k) {
        const FileData& f = *data[k];
        if (f.lines.Empty())
            continue;
        if (shift < 0) {
            const std::string_view opening = f.lines.Get(0);
            if (IsDigit(static_cast<unsigned char>(opening.front())))
                return full();
            shift = std::min(LeadingWhite(in.files[k]) + 1, LeadingWhite(opening));
        }
        totalRows += f.Rows();
    }
    if (totalRows < 2 || totalRows > kMaxRows)
        return full();  // its stops say why

    AnalysisResult r;
    r.files = in.files;
    r.multiFileRun = true;
    const int width = DecimalDigits(totalRows);
    r.textColumn = width + 2 + shift;
    // The line step as the full run reads it from the first two rows.
    {
        StringList head;
        std::string row;
        for (std::size_t k = 0; k < in.files.size() && head.Count() < 2; ++k) {
            const FileData& f = *data[k];
            for (int line = -1; line < f.lines.Count() && head.Count() < 2; ++line) {
                row.clear();
                AppendField(row, head.Count(), width);
                row += line < 0 ? HeaderOf(in.files[k]) : std::string(f.lines.Get(line));
                head.Append(row);
            }
        }
        const LineStepReading reading = ReadLineStep(head, r.textColumn, in.secondReading);
        if (!LineStepAnalysed(reading.step) ||
            (in.stopUnnumbered && DupDetector::HeadLineNoWidth(head, r.textColumn) < 1))
            return full();
        r.lineStep = reading.step;
    }
    // Most checks that give way to the full run are behind (which tells no
    // phase again once one was told).
    if (!begin(AnalysisPhase::Prepare))
        return CancelledRun(in);

    if (!begin(AnalysisPhase::Translate))
        return CancelledRun(in);
    std::vector<char> retranslated(in.files.size(), 0);
    bool translatedAll = true;
    try {
        translatedAll = ForEachFile(
            count, in.jobs, [&](int) { return !cancelled(); },
            [&](int k) {
                const auto i = static_cast<std::size_t>(k);
                FileData& f = *data[i];
                if (!first[i] ||
                    (f.translated && f.rules == KeyOf(in.rules.fileRules[i]) && f.shift == shift))
                    return;
                Translate(f, in.files[i], in.rules.fileRules[i], shift, in);
                retranslated[i] = 1;
            });
    } catch (const Error&) {
        Clear();
        return full();
    }
    // The new translations' texts numbered, the old ones let go. Where one
    // file changed, the classes its lines had go with it to the grouping.
    const auto changes = std::count(retranslated.begin(), retranslated.end(), 1);
    std::optional<std::size_t> changed;
    std::vector<int> changedClasses;
    for (std::size_t k = 0; k < in.files.size(); ++k) {
        if (!retranslated[k])
            continue;
        FileData& f = *data[k];
        // The numbering is a good part of a first run: it may end here too.
        // A translation not numbered is made again next time.
        if (translatedAll && cancelled())
            translatedAll = false;
        if (!translatedAll) {
            f.translated = false;
            f.texts = StringList();
            f.shapes = StringList();
            continue;
        }
        if (changes == 1) {
            changed = k;
            changedClasses = in.shape ? f.shapeClasses : f.classes;
        }
        Release(f);
        f.classes.reserve(static_cast<std::size_t>(f.texts.Count()));
        for (const auto& e : f.texts.Entries())
            f.classes.push_back(texts_.Acquire(e.text));
        f.shapeClasses.reserve(static_cast<std::size_t>(f.shapes.Count()));
        for (const auto& e : f.shapes.Entries())
            f.shapeClasses.push_back(shapes_.Acquire(e.text));
        f.texts = StringList();
        f.shapes = StringList();
        ++last_.filesTranslated;
    }
    last_.filesKept = static_cast<int>(files_.size()) - last_.filesTranslated;
    if (!translatedAll)
        return CancelledRun(in);

    // The file list and notes, and where each file's rows and entries go.
    std::vector<int> bases(in.files.size(), 0);           // header row of each file
    std::vector<std::size_t> at(in.files.size() + 1, 0);  // first entry of each file
    int base = 0;
    for (std::size_t k = 0; k < in.files.size(); ++k) {
        const FileData& f = *data[k];
        at[k + 1] = at[k] + f.entryRows.size();
        if (f.lines.Empty()) {
            r.fileList.Append(in.files[k], kNoHeaderRow);
            continue;
        }
        bases[k] = base;
        r.fileList.Append(in.files[k], base);
        r.multiFile = r.multiFile || base > 0;
        for (IgnoreMarkerNote note : f.notes) {
            note.row += base;
            r.ignoreNotes.push_back(note);
        }
        base += f.Rows();
    }
    r.rows.resize(static_cast<std::size_t>(totalRows));

    // The translated entries and their classes, each file's at its place:
    // stretches of files of about equal numbers of entries on the engine's
    // threads, each written only by its own.
    const std::size_t entries = at.back();
    const bool countTokens = in.shape || in.minTokens > 0;
    r.tranRows.resize(entries);
    std::vector<int> classes(entries);
    std::vector<int> shapeClasses(in.shape ? entries : 0);
    std::vector<std::uint64_t> hashes(entries);
    // The classes grouped: those of the lines compared, where each line of
    // an ignored region has one of its own above every real one, so that no
    // run takes it.
    std::vector<int> grouped(entries);
    const long long above = (in.shape ? shapes_ : texts_).Bound();
    if (above + static_cast<long long>(entries) > INT_MAX)
        return full();
    const bool renamings = in.shape && detail_ != Detail::Places;
    const bool withEntries = detail_ == Detail::Full;
    LineShapes lineShapes;
    lineShapes.tokens.resize(countTokens ? entries : 0);
    std::vector<Share> shares;
    {
        const std::size_t wanted = static_cast<std::size_t>(std::clamp(in.jobs, 1, 64)) * 4;
        std::size_t from = 0;
        for (std::size_t s = 1; s <= wanted && from < in.files.size(); ++s) {
            std::size_t to = from;
            while (to < in.files.size() && (at[to] < entries * s / wanted || s == wanted))
                ++to;
            to = std::max(to, from + 1);
            shares.push_back(Share{from, to, {}, {}});
            from = to;
        }
    }
    RunOnJobs(static_cast<int>(shares.size()), in.jobs, [&](int s) {
        Share& share = shares[static_cast<std::size_t>(s)];
        std::size_t textBytes = 0;
        std::size_t shapeBytes = 0;
        for (std::size_t k = share.from; k < share.to && withEntries; ++k) {
            for (const int id : data[k]->classes)
                textBytes += static_cast<std::size_t>(width) + 1 + texts_.Text(id).size();
            for (const int id : data[k]->shapeClasses)
                shapeBytes += static_cast<std::size_t>(width) + 1 + shapes_.Text(id).size();
        }
        if (withEntries) {
            share.texts.ReserveBytes(textBytes);
            share.texts.Reserve(static_cast<int>(at[share.to] - at[share.from]));
        }
        if (in.shape) {
            share.shapes.ReserveBytes(shapeBytes);
            share.shapes.Reserve(static_cast<int>(at[share.to] - at[share.from]));
        }
        std::string entry;
        for (std::size_t k = share.from; k < share.to; ++k) {
            const FileData& f = *data[k];
            if (!f.lines.Empty()) {
                const int file = static_cast<int>(k);
                auto out = r.rows.begin() + bases[k];
                *out++ = {file, 0};
                for (const int line : f.fileLines)
                    *out++ = {file, line};
            }
            for (std::size_t e = 0; e < f.entryRows.size(); ++e) {
                const std::size_t j = at[k] + e;
                const int row = bases[k] + f.entryRows[e];
                r.tranRows[j] = row;
                classes[j] = f.classes[e];
                hashes[j] = f.hashes[e];
                if (in.shape)
                    shapeClasses[j] = f.shapeClasses[e];
                grouped[j] = in.shape ? f.shapeClasses[e] : f.classes[e];
                if (!withEntries)
                    continue;
                entry.clear();
                AppendField(entry, row, width);
                entry += texts_.Text(f.classes[e]);
                share.texts.Append(entry);
                if (in.shape) {
                    entry.resize(static_cast<std::size_t>(width) + 1);
                    entry += shapes_.Text(f.shapeClasses[e]);
                    share.shapes.Append(entry);
                }
            }
            for (const std::vector<int>* leftOut : {&f.ignoredEntries, &f.importEntries}) {
                for (const int e : *leftOut) {
                    const std::size_t j = at[k] + static_cast<std::size_t>(e);
                    grouped[j] = static_cast<int>(above + static_cast<long long>(j));
                }
            }
            if (countTokens)
                std::copy(f.tokens.begin(), f.tokens.end(),
                          lineShapes.tokens.begin() + static_cast<std::ptrdiff_t>(at[k]));
        }
    });
    // A detector as translation and classing leave it, the classes the table's.
    auto finish = [&](std::vector<Share>& parts, StringList Share::*list,
                      std::vector<int>&& lineClasses) {
        auto d = DetectorFor(nullptr, in.threshold, in.jobs);
        if (withEntries)
            d->TranList.Reserve(static_cast<int>(entries));
        for (Share& share : parts)
            d->TranList.AppendAll(std::move(share.*list));
        d->TextColumn = r.textColumn;
        d->LineNoWidth = width;
        d->TextStart = width + 2;
        d->LineCount = static_cast<int>(entries);
        if (d->LineCount > 0)
            d->LineClass = std::move(lineClasses);
        return d;
    };
    r.detector = finish(shares, &Share::texts, std::move(classes));
    last_.indexed = true;
    const DupDetector& translated = *r.detector;
    if (!translated.HasLines()) {
        r.stop.reason = StopReason::NoExecutableLines;
        return r;
    }
    if (in.shape)
        lineShapes.detector = finish(shares, &Share::shapes, std::move(shapeClasses));

    if (!begin(AnalysisPhase::Match))
        return CancelledRun(in);

    // The renamings read the copies' texts: from the entries when there are
    // any, else from the files' own classes, so that a workspace's renamed
    // copies cost no TranList of all its lines.
    const auto describeRenamings = [&](std::vector<CloneClassPlaces>& found) {
        if (withEntries) {
            DescribeRenamedCopies(translated, r.tranRows, r.rows, r.files, found);
            return;
        }
        const auto textOf = [&](int entry) {
            const auto j = static_cast<std::size_t>(entry);
            const auto k = static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), j) -
                                                    at.begin() - 1);
            return texts_.Text(data[k]->classes[j - at[k]]);
        };
        DescribeRenamedCopies(std::span<const int>(translated.LineClass->data(), entries), textOf,
                              r.tranRows, r.rows, r.files, found);
    };

    // From here on as Analyse's FindClasses.
    CloneInput ci = ClassInputOf(in, r, lineShapes, grouped);
    ci.maxGap = 0;  // the regrouping keeps classes of one stretch each: no gapped ones
    ci.lineHashes = &hashes;
    const bool unique = std::all_of(first.begin(), first.end(), [](char c) { return c != 0; });
    if (previous && unique && previous->files == in.files && previous->threshold == in.threshold &&
        previous->minTokens == in.minTokens && changes <= 1 &&
        above + 2 * static_cast<long long>(entries) + 2 < INT_MAX) {
        std::vector<CloneClassPlaces> fresh;
        if (changed) {
            const Regrouping again{ci, *previous, at, *changed, changedClasses, above};
            fresh = again.Found();
            r.classes = again.Kept(std::move(previous->classes));
        } else {
            r.classes = std::move(previous->classes);
        }
        if (renamings)
            describeRenamings(fresh);
        std::move(fresh.begin(), fresh.end(), std::back_inserter(r.classes));
        r.figures = FiguresOf(ci, r.classes);
        SortClonePlaces(r.classes);
        last_.regrouped = true;
    } else {
        r.classes = BuildClonePlaces(ci, r.figures);
        if (renamings)
            describeRenamings(r.classes);
    }
    grouping_ = std::make_unique<Grouping>(
        Grouping{in.files, in.threshold, in.minTokens, std::move(at), r.classes});
    return r;
}

}  // namespace twinscope
