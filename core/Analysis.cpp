#include "core/Analysis.h"

#include <malloc.h>
#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "core/FileTranslation.h"
#include "core/IgnoreMarkers.h"
#include "core/ListingFile.h"
#include "core/RunText.h"
#include "core/ShapeMatching.h"
#include "core/TokenAnalysis.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "engine/Text.h"
#include "engine/WorkerPool.h"

namespace twinscope {

namespace {

// Ends the run with a stop reason; caught in Analyse.
struct Stopped {
    AnalysisStop stop;
};

[[noreturn]] void Stop(AnalysisStop stop) {
    throw Stopped{std::move(stop)};
}

[[noreturn]] void Stop(StopReason reason) {
    AnalysisStop stop;
    stop.reason = reason;
    Stop(std::move(stop));
}

// A stop for the error being handled, which it keeps.
[[noreturn]] void StopFor(StopReason reason, const std::exception& error) {
    AnalysisStop stop;
    stop.reason = reason;
    stop.message = error.what();
    stop.error = std::current_exception();
    Stop(std::move(stop));
}

// Ends the run here when the front end has asked for it.
void StopIfCancelled(const AnalysisRequest& input) {
    if (input.cancelled && input.cancelled())
        Stop(StopReason::Cancelled);
}

// A phase begins: the last moment to give it up.
void Begin(const AnalysisRequest& input, AnalysisPhase phase) {
    StopIfCancelled(input);
    if (input.phase)
        input.phase(phase);
}

void Read(const AnalysisRequest& input, AnalysisResult& r) {
    StopIfCancelled(input);
    // Cancelling is asked between files, on the thread that joins them.
    JoinProgress progress = input.progress;
    if (input.cancelled) {
        progress = [&input](int index, int count) {
            StopIfCancelled(input);
            if (input.progress)
                input.progress(index, count);
        };
    }
    try {
        if (r.multiFileRun) {
            // The command line starts with MultiFile false, like the window.
            JoinedListing joined =
                JoinFiles(input.files, false, progress, input.jobs, input.overlay);
            r.listing = std::move(joined.lines);
            r.fileList = std::move(joined.fileList);
            r.rows = std::move(joined.rows);
            r.multiFile = joined.multiFile;
        } else {
            // As the window's Load reads it: refused when it looks binary,
            // blank lines dropped by the rule preparation uses, so that the
            // physical line of every row is known.
            ListingFile file = ReadListingFile(input.files.front());
            r.listing = std::move(file.lines);
            r.rows = std::move(file.rows);
        }
    } catch (const LoadError& e) {
        StopFor(StopReason::Unreadable, e);
    }
}

void Prepare(AnalysisResult& r, int jobs) {
    try {
        r.textColumn = PrepareListing(r.listing, jobs);
    } catch (const ConversionError& e) {
        const OversizedNumber number = FindOversizedNumber(r.listing);
        if (number.row < 0 || number.row >= static_cast<int>(r.rows.size()))
            StopFor(StopReason::PreparationFailed, e);
        const RowOrigin origin = r.rows[static_cast<std::size_t>(number.row)];
        AnalysisStop stop;
        stop.reason = StopReason::NumberBeyond32Bits;
        stop.message = e.what();
        stop.error = std::current_exception();
        stop.file = origin.file;
        stop.fileLine = origin.fileLine;
        stop.text = r.listing.Get(number.row).substr(0, static_cast<std::size_t>(number.digits));
        Stop(std::move(stop));
    } catch (const Error& e) {
        StopFor(StopReason::NumbersNotPadded, e);
    }
}

void CheckNumbering(const AnalysisRequest& in, AnalysisResult& r) {
    // Preparation deletes only blank lines, which reading has dropped
    // already; should it ever delete more, the row table no longer fits and
    // is given up rather than misplace copies.
    if (r.rows.size() != static_cast<std::size_t>(r.listing.Count()))
        r.rows.clear();
    LineStepReading reading;
    try {
        reading = ReadLineStep(r.listing, r.textColumn, in.secondReading);
    } catch (const IndexError& e) {
        StopFor(StopReason::TooFewLines, e);  // fewer than two lines give no step
    }
    r.lineStep = reading.step;
    if (!LineStepAnalysed(r.lineStep)) {
        AnalysisStop stop;
        // Typically an unnumbered file whose first line is indented: the
        // second line's number field then takes in part of its text.
        stop.reason = reading.numbersRead ? StopReason::LineStepOutOfRange
                                          : StopReason::LineNumbersUnreadable;
        stop.first = reading.first;
        stop.second = reading.second;
        Stop(std::move(stop));
    }
    // The translation takes the first line's number field as the width of
    // every field; it needs a positive number, or a new number in front of
    // older content.
    if (in.stopUnnumbered && DupDetector::HeadLineNoWidth(r.listing, r.textColumn) < 1) {
        AnalysisStop stop;
        stop.reason = StopReason::NotNumberedFromOne;
        stop.text = StripView(CopyView(r.listing.Get(0), 1, r.textColumn - 1));
        Stop(std::move(stop));
    }
}

void FindClasses(const AnalysisRequest& in, AnalysisResult& r) {
    const DupDetector& translated = *r.detector;
    r.tranRows = TranListRows(translated, r.listing, in.jobs);
    // Shapes or token counts only when asked for: both lex every line.
    LineShapes shapes;
    if (in.shape || in.minTokens > 0)
        shapes =
            BuildLineShapes(translated, r.tranRows, r.rows, r.files, in.shape, in.jobs, &r.lexed);
    const std::vector<int> imports = std::move(r.lexed.imports);
    r.lexed = LexedEntries();  // read only here
    std::vector<int> classes;
    if (shapes.detector) {
        // The shapes are classed and hashed: from here on their classes,
        // hashes and token counts are all that is read of them, and their
        // texts' room goes back before the places take theirs.
        DupDetector& s = *shapes.detector;
        classes = std::move(*s.LineClass);
        classes.resize(static_cast<std::size_t>(s.LineCount));
        s.LineClass.reset();
        s.TranList = StringList();
    } else {
        classes.assign(translated.LineClass->begin(),
                       translated.LineClass->begin() + translated.LineCount);
    }
    // Classes above every real one, one per line, so that no run takes them.
    int next = *std::max_element(classes.begin(), classes.end()) + 1;
    if (in.ignoreMarkers) {
        const std::vector<bool> ignored = IgnoredRows(r.listing, r.rows, r.ignoreNotes, in.jobs);
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const int row = r.tranRows[k];
            if (row >= 0 && ignored[static_cast<std::size_t>(row)])
                classes[k] = next++;
        }
    }
    if (!in.keepImports)
        for (const int k : imports)
            if (static_cast<std::size_t>(k) < classes.size())
                classes[static_cast<std::size_t>(k)] = next++;
    r.classes = BuildClonePlaces(ClassInputOf(in, r, shapes, classes), r.figures);
    // The renamings read the translated lines only: the shapes' room goes
    // back before theirs is taken.
    shapes = LineShapes();
    classes = std::vector<int>();
    if (in.shape && in.renamings)
        DescribeRenamedCopies(translated, r.tranRows, r.rows, r.files, r.classes, in.jobs);
}

void FindPairs(const AnalysisRequest& in, AnalysisResult& r) {
    r.detector->BuildMatchIndicators();
    r.matchPairs = r.detector->MatchPairs();
    // The pairs say all the indicators said; no output reads them.
    if (!in.keepMatchIndicators)
        r.detector->MatchIndicators.reset();
}

// The pair scan and the classes read the translated lines and write
// separate parts of the result, and both run mostly on one thread: with
// more than one job they run side by side. Errors are raised in the order
// of the steps.
void FindPairsAndClasses(const AnalysisRequest& in, AnalysisResult& r) {
    if (!in.matchLines || !in.cloneClasses || in.jobs <= 1) {
        if (in.matchLines)
            FindPairs(in, r);
        if (in.cloneClasses)
            FindClasses(in, r);
        return;
    }
    std::exception_ptr pairsError;
    std::exception_ptr classesError;
    RunSideBySide(
        in.jobs,
        [&] {
            try {
                FindClasses(in, r);
            } catch (...) {
                classesError = std::current_exception();
            }
        },
        [&] {
            try {
                FindPairs(in, r);
            } catch (...) {
                pairsError = std::current_exception();
            }
        });
    if (pairsError)
        std::rethrow_exception(pairsError);
    if (classesError)
        std::rethrow_exception(classesError);
}

// Token mode after the numbering: its own translation and classes.
void RunTokens(const AnalysisRequest& input, AnalysisResult& r) {
    try {
        TokenSequence tokens = LexTokens(input, r);
        if (!HasTokens(tokens))
            Stop(StopReason::NoExecutableLines);
        Begin(input, AnalysisPhase::Match);
        FindTokenClasses(input, r, std::move(tokens));
    } catch (const Error& e) {
        StopFor(StopReason::EngineFailed, e);
    }
}

void Run(const AnalysisRequest& input, AnalysisResult& r) {
    Begin(input, AnalysisPhase::Prepare);
    // The reading threads' buffers are free now but held by their allocator
    // arenas; handed back while the listing is prepared, before translation
    // and matching take their share.
    RunSideBySide(
        input.jobs, [&] { Prepare(r, input.jobs); }, [] { ::malloc_trim(0); });
    if (input.prepared)
        input.prepared(r);
    CheckNumbering(input, r);
    Begin(input, AnalysisPhase::Translate);

    if (input.tokens) {
        RunTokens(input, r);
        return;
    }
    try {
        if (input.makeDetector) {
            r.detector = input.makeDetector();
            r.detector->Jobs = input.jobs;
            r.detector->BuildTranList(r.textColumn, r.listing);
        } else if (input.rules.perFile) {
            r.lexed.withShapes = input.shape;
            r.detector = TranslatePerFile(r.listing, r.rows, r.textColumn, input.rules.fileRules,
                                          input.threshold, input.jobs, r.lexed);
        } else {
            r.detector = DetectorFor(input.rules.settings, input.threshold, input.jobs);
            r.detector->BuildTranList(r.textColumn, r.listing);
        }
        if (!r.detector->HasLines())
            Stop(StopReason::NoExecutableLines);
        Begin(input, AnalysisPhase::Match);
        FindPairsAndClasses(input, r);
    } catch (const Error& e) {
        StopFor(StopReason::EngineFailed, e);
    }
}

// Runs step on r, a stop ending it.
template <typename Step>
void Stoppable(AnalysisResult& r, Step step) {
    try {
        step();
    } catch (Stopped& stopped) {
        r.stop = std::move(stopped.stop);
    }
}

}  // namespace

CloneInput ClassInputOf(const AnalysisRequest& in, const AnalysisResult& r,
                        const LineShapes& shapes, const std::vector<int>& lineClasses) {
    CloneInput ci;
    ci.detector = shapes.detector ? shapes.detector.get() : r.detector.get();
    ci.lineClasses = &lineClasses;
    ci.tranRows = &r.tranRows;
    ci.rows = &r.rows;
    ci.threshold = in.threshold;
    ci.lineTokens = &shapes.tokens;
    if (!shapes.hashes.empty())
        ci.lineHashes = &shapes.hashes;
    ci.minTokens = in.minTokens;
    ci.maxGap = in.maxGap;
    ci.jobs = in.jobs;
    return ci;
}

AnalysisResult Analyse(const AnalysisRequest& input) {
    AnalysisResult r;
    r.files = input.files;
    r.multiFileRun = input.multiFileRun;
    Stoppable(r, [&] { Read(input, r); });
    if (r.stop.reason == StopReason::None)
        AnalyseListing(input, r);
    return r;
}

void AnalyseListing(const AnalysisRequest& input, AnalysisResult& r) {
    Stoppable(r, [&] { Run(input, r); });
}

}  // namespace twinscope
