#include "cli/Analysis.h"

#include <malloc.h>
#include <algorithm>
#include <climits>
#include <exception>
#include <string_view>
#include <thread>

#include "app/core/ListingFile.h"
#include "app/core/RunText.h"
#include "cli/CliError.h"
#include "cli/FileTranslation.h"
#include "cli/IgnoreMarkers.h"
#include "cli/ShapeMatching.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "engine/Text.h"

namespace twinscope::cli {

std::string ListingSubject(const AnalysisResult& result) {
    if (!result.multiFileRun || result.files.size() == 1)
        return Quoted(result.files.front());
    int contributing = 0;
    std::string only;
    for (const auto& e : result.fileList.Entries()) {
        if (e.tag != kNoHeaderRow) {
            ++contributing;
            only = e.text;
        }
    }
    if (contributing == 1)
        return Quoted(only);
    return "the " + std::to_string(result.files.size()) + " files";
}

namespace {

void Read(const AnalysisInput& input, AnalysisResult& r) {
    try {
        if (r.multiFileRun) {
            // The command line starts with MultiFile false, like the window.
            JoinedListing joined = JoinFiles(input.files, false, input.progress);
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
        // ExpandInputs has opened every file; this is a file that changed since.
        throw CliError(e.what());
    }
}

void Prepare(AnalysisResult& r) {
    try {
        r.textColumn = PrepareListing(r.listing);
    } catch (const ConversionError& e) {
        const int row = RowOfOversizedNumber(r.listing);
        if (row < 0 || row >= static_cast<int>(r.rows.size())) {
            throw CliError(ListingSubject(r) + ": " + e.what());
        }
        const RowOrigin origin = r.rows[static_cast<std::size_t>(row)];
        const std::string_view line = r.listing.Get(row);
        std::size_t d = 0;
        while (d < line.size() && IsDigit(static_cast<unsigned char>(line[d])))
            ++d;
        throw CliError(Quoted(r.files[static_cast<std::size_t>(origin.file)]) + " line " +
                       std::to_string(origin.fileLine) + ": the line number " +
                       Shown(std::string_view(line).substr(0, d)) + " does not fit in 32 bits");
    }
}

void CheckNumbering(AnalysisResult& r) {
    // Preparation deletes only blank lines, which reading has dropped
    // already; should it ever delete more, the row table no longer fits and
    // is given up rather than misplace copies.
    if (r.rows.size() != static_cast<std::size_t>(r.listing.Count()))
        r.rows.clear();
    if (r.listing.Count() < 2) {
        throw CliError(ListingSubject(r) + ": fewer than two non-blank lines, nothing to compare");
    }
    const LineStepReading reading = ReadLineStep(r.listing, r.textColumn, true);
    r.lineStep = reading.step;
    if (r.lineStep < 1 || r.lineStep > 10) {
        const std::string_view first = reading.first;
        const std::string_view second = reading.second;
        if (!reading.numbersRead) {
            // Typically an unnumbered file whose first line is indented: the
            // second line's number field then takes in part of its text.
            throw CliError(ListingSubject(r) + ": cannot read the line numbers of the first two " +
                           "lines (" + Quoted(first) + " and " + Quoted(second) +
                           "); only listings whose line numbers step by 1 to 10 are analysed");
        }
        throw CliError(ListingSubject(r) + ": the line numbers step by " +
                       std::to_string(r.lineStep) + "; only steps of 1 to 10 are analysed");
    }
    // The translation takes the first line's number field as the width of
    // every field; it needs a positive number, or a new number in front of
    // older content.
    if (DupDetector::HeadLineNoWidth(r.listing, r.textColumn) < 1) {
        const std::string_view head = StripView(CopyView(r.listing.Get(0), 1, r.textColumn - 1));
        throw CliError(ListingSubject(r) + ": the first line is numbered " + Shown(head) +
                       "; only listings numbered from 1 up are analysed");
    }
}

void FindClasses(const AnalysisInput& in, AnalysisResult& r) {
    const DupDetector& translated = *r.detector;
    r.tranRows = TranListRows(translated, r.listing);
    // Shapes or token counts only when asked for: both lex every line.
    LineShapes shapes;
    if (in.shape || in.minTokens > 0)
        shapes =
            BuildLineShapes(translated, r.tranRows, r.rows, r.files, in.shape, in.jobs, &r.lexed);
    r.lexed = LexedEntries();  // read only here
    const DupDetector& d = shapes.detector ? *shapes.detector : translated;
    std::vector<int> classes(d.LineClass->begin(), d.LineClass->begin() + d.LineCount);
    if (in.ignoreMarkers) {
        const std::vector<bool> ignored = IgnoredRows(r, in.warn);
        // Classes above every real one, one per line, so that no run takes them.
        int next = *std::max_element(classes.begin(), classes.end()) + 1;
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const int row = r.tranRows[k];
            if (row >= 0 && ignored[static_cast<std::size_t>(row)])
                classes[k] = next++;
        }
    }
    CloneInput ci;
    ci.detector = &d;
    ci.lineClasses = &classes;
    ci.tranRows = &r.tranRows;
    ci.rows = &r.rows;
    ci.threshold = in.threshold;
    ci.lineTokens = &shapes.tokens;
    ci.minTokens = in.minTokens;
    r.classes = BuildClonePlaces(ci, r.figures);
    if (in.shape)
        DescribeRenamedCopies(translated, r.tranRows, r.rows, r.files, r.classes);
}

void FindPairs(AnalysisResult& r) {
    r.detector->BuildMatchIndicators();
    r.matchPairs = r.detector->MatchPairs();
    // The pairs say all the indicators said; no output reads them.
    r.detector->MatchIndicators.reset();
}

// The pair scan and the classes read the translated lines and write
// separate parts of the result, and both run mostly on one thread: with
// more than one job they run side by side. Errors are raised in the order
// of the steps.
void FindPairsAndClasses(const AnalysisInput& in, AnalysisResult& r) {
    if (!in.matchLines || !in.cloneClasses || EngineJobs() <= 1) {
        if (in.matchLines)
            FindPairs(r);
        if (in.cloneClasses)
            FindClasses(in, r);
        return;
    }
    std::exception_ptr pairsError;
    std::exception_ptr classesError;
    {
        std::vector<std::jthread> pairs;
        const bool aside = StartWorkers(pairs, 1, [&](const std::stop_token&) {
                               try {
                                   FindPairs(r);
                               } catch (...) {
                                   pairsError = std::current_exception();
                               }
                           }) == 1;
        if (!aside) {
            FindPairs(r);  // no thread to be had: one after the other
        }
        try {
            FindClasses(in, r);
        } catch (...) {
            classesError = std::current_exception();
        }
    }
    if (pairsError)
        std::rethrow_exception(pairsError);
    if (classesError)
        std::rethrow_exception(classesError);
}

}  // namespace

AnalysisResult Analyse(const AnalysisInput& input) {
    AnalysisResult r;
    r.files = input.files;
    r.multiFileRun = input.multiFileRun;
    Read(input, r);
    Prepare(r);
    // The reading threads' buffers are free now but held by their allocator
    // arenas; hand them back before translation and matching take their share.
    ::malloc_trim(0);
    CheckNumbering(r);

    try {
        if (input.perFile) {
            r.lexed.withShapes = input.shape;
            r.detector = TranslatePerFile(r.listing, r.rows, r.textColumn, input.fileRules,
                                          input.threshold, input.jobs, r.lexed);
        } else {
            r.detector = DetectorFor(input.settings, input.threshold);
            r.detector->BuildTranList(r.textColumn, r.listing);
        }
        if (!r.detector->HasLines()) {
            r.noExecutableLines = true;
            return r;
        }
        FindPairsAndClasses(input, r);
    } catch (const Error& e) {
        throw CliError(ListingSubject(r) + ": " + e.what());
    }
    return r;
}

}  // namespace twinscope::cli
