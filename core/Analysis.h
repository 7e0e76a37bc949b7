// One analysis of a listing, the run of both front ends: read, prepare the
// listing, check the line step, translate, scan, list matches and classes.
// Every check that ends a run early is a stop reason in the result, with what
// a front end needs to word it: the window passes over most in silence, the
// command line fails, since a CI job must never read "not analysed" as "no
// duplicates".
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clones.h"
#include "core/MultiFile.h"
#include "core/Settings.h"
#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/LexedTranslation.h"
#include "engine/Shape.h"
#include "engine/StringList.h"

namespace twinscope {

// The comment rules one file gets when files are translated one by one.
struct FileRules {
    const StartupSettings* rules = nullptr;  // mode and rule lists; nullptr: none
    std::string name;                        // as outputs name them: "c-like", "none", ...
    // The lexer that finds the comments in place of the block and appended
    // rules (the whole-line rules still apply); nullopt: the rules' markers.
    std::optional<ShapeSyntax> lexer;
};

// Which comment rules a run uses.
struct RuleChoice {
    // One rule set over the whole listing, as the window translates it (a
    // block comment left open at the end of a file goes on into the next);
    // nullptr without perFile: no comment rules. Outlives the result.
    const StartupSettings* settings = nullptr;
    // Else each file is translated with its own rules, so a comment left
    // open ends with its file.
    bool perFile = false;
    std::vector<FileRules> fileRules;  // one per file
    std::string key;                   // what baselines compare
};

struct AnalysisResult;
struct LineShapes;

// The steps of a run after its files are read, as a front end shows them.
enum class AnalysisPhase {
    Prepare,    // the listing's numbers and line step
    Translate,  // comment rules applied, lines compared
    Match,      // match lines and clone classes
};

struct AnalysisRequest {
    std::vector<std::string> files;  // the inputs, already expanded to files
    bool multiFileRun = false;       // several paths or a directory: join with headers
    int threshold = 5;
    RuleChoice rules;
    bool matchLines = true;      // the window's match lines (the pair scan)
    bool cloneClasses = false;   // the clone classes with their places
    bool ignoreMarkers = false;  // lines between ignore markers join no copy
    bool keepImports = false;    // import lines join copies (else, where a lexer found them, none)
    int jobs = HardwareJobs();   // threads for the long steps; the same result for any number
    bool shape = false;          // class lines by their shapes (renamed copies)
    bool renamings = true;       // with shape: which copies were renamed, and how (else none)
    bool tokens = false;         // match token runs, not lines (core/TokenAnalysis.h)
    int minTokens = 0;           // a class needs this many tokens per copy
    int maxGap = 0;              // join pieces of a copy this many lines apart (gapped classes)
    JoinProgress progress;       // while files are read (multi-file)
    // Called as each phase starts, on the thread that runs the analysis.
    std::function<void(AnalysisPhase)> phase;
    // Asked before each file is read and before each phase: true ends the
    // run with StopReason::Cancelled (a front end's Cancel button).
    std::function<bool()> cancelled;
    // Multi-file runs: texts read in place of some files (nullptr: none).
    const ContentOverlay* overlay = nullptr;
    bool secondReading = true;   // the line step may come from the numbers' first words
    bool stopUnnumbered = true;  // stop for a first line numbered 0 (else it translates nothing)
    // Called once the listing is prepared, before the line step is read.
    std::function<void(const AnalysisResult&)> prepared;
    // Called once the numbering passes: the detector, ready, that translates
    // the whole listing (a front end that keeps its own between runs); else
    // a new one of rules and threshold. The result hands it back.
    std::function<std::unique_ptr<DupDetector>()> makeDetector;
    bool keepMatchIndicators = false;  // the detector keeps them (it can list its match lines)
};

// Why a run ended before its matches were listed; None: it ran to the end.
enum class StopReason {
    None,
    Unreadable,             // a file cannot be read or looks binary: message
    NumberBeyond32Bits,     // a leading number too large: file, fileLine, text (its digits)
    PreparationFailed,      // a number too large in no known row: message
    NumbersNotPadded,       // the number fields are too wide to pad: message
    TooFewLines,            // fewer than two non-blank lines (error: the window's)
    LineNumbersUnreadable,  // the first two lines give no step: first, second
    LineStepOutOfRange,     // the step is outside 1..10: lineStep
    NotNumberedFromOne,     // the first line's number is not positive: text (its field)
    NoExecutableLines,      // nothing is left once comments are removed
    EngineFailed,           // translation or scan refused the listing: message
    Cancelled,              // request.cancelled said so
};

struct AnalysisStop {
    StopReason reason = StopReason::None;
    std::string message;  // Unreadable, PreparationFailed, NumbersNotPadded, EngineFailed
    // The same stops, NumberBeyond32Bits and TooFewLines: the error raised,
    // for a front end that passes it on as it came.
    std::exception_ptr error;
    int file = -1;  // NumberBeyond32Bits: index in files
    int fileLine = 0;
    std::string text;   // NumberBeyond32Bits: the digits; NotNumberedFromOne: the field
    std::string first;  // LineNumbersUnreadable, LineStepOutOfRange: the first two fields
    std::string second;
};

// An ignore marker without its other half: an end without a start is passed
// over; a start left open ends with its file.
struct IgnoreMarkerNote {
    bool unmatchedEnd = false;  // else a start left open
    int row = 0;                // listing row of the marker's line
};

struct AnalysisResult {
    AnalysisStop stop;
    StringList listing;           // prepared
    std::vector<RowOrigin> rows;  // per listing row: file index and physical line
    StringList fileList;          // multi-file: names with header rows
    std::vector<std::string> files;
    bool multiFileRun = false;
    bool multiFile = false;  // two or more files contributed
    int textColumn = 0;
    int lineStep = 0;
    std::unique_ptr<DupDetector> detector;
    // The window's match lines as TranList indexes (MatchLineWriter writes them).
    std::vector<MatchPair> matchPairs;
    std::vector<int> tranRows;  // listing row of each TranList entry
    LexedEntries lexed;         // per TranList entry: what a comment lexer saw (per file)
    std::vector<CloneClassPlaces> classes;
    CloneFigures figures;
    std::vector<IgnoreMarkerNote> ignoreNotes;  // in the order of the listing
};

// Runs the whole analysis. Every end of the run that the listing causes is
// result.stop; raised are only failures of the machine: std::bad_alloc, or
// an Error of an entry too large to hold.
AnalysisResult Analyse(const AnalysisRequest& request);

// Analyse from the preparation on, for a listing that result holds already
// (read by the caller: listing, and rows where classes are asked for).
void AnalyseListing(const AnalysisRequest& request, AnalysisResult& result);

// What a run groups into clone classes: result's translated lines, or
// shapes' lines where shapes were built, in lineClasses (one a line) with
// shapes' token counts, at result's rows; request's threshold, token floor
// and jobs. The index groups its lines so too, to find what Analyse finds.
// Keeps pointers to result, shapes and lineClasses.
CloneInput ClassInputOf(const AnalysisRequest& request, const AnalysisResult& result,
                        const LineShapes& shapes, const std::vector<int>& lineClasses);

}  // namespace twinscope
