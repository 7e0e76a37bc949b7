/*
 * Runs an analysis for the command line and turns its outcome into either a result or a CliError.
 * AnalyseOrFail analyses and passes the result to CheckAnalysed, which first reports stray ignore
 * markers through the caller's warn function and then throws if the analysis stopped for a reason
 * that counts as an error. The texts name a file and line where the result records row origins or
 * the stop itself names the place, and otherwise fall back on ListingSubject for the whole
 * listing.
 */
#include "cli/Analysis.h"

#include <algorithm>
#include <string_view>

#include "cli/CliError.h"
#include "core/IgnoreMarkers.h"

namespace twinscope::cli {

// Names the listing as closely as the result allows. With three files of which only one has a
// header row in the file list, that file is named; with two such files the answer is "the 3
// files", which counts all inputs. The result must hold at least one file, since files.front() is
// read without a check.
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

std::string FileName(const AnalysisResult& r, int file) {
    return Quoted(r.files[static_cast<std::size_t>(file)]);
}

std::string IgnoreNoteText(const AnalysisResult& r, const IgnoreMarkerNote& note) {
    std::string where = ListingSubject(r);
    // Without row origins the note's row cannot be traced to a file, so the text keeps the name of
    // the whole listing and gives no line.
    if (!r.rows.empty()) {
        const RowOrigin& o = r.rows[static_cast<std::size_t>(note.row)];
        where = FileName(r, o.file) + " line " + std::to_string(o.fileLine);
    }
    const std::string start(kIgnoreStart);
    const std::string end(kIgnoreEnd);
    return "twinscope-cli: warning: " + where + ": " +
           (note.unmatchedEnd ? end + " without " + start + "; passed over"
                              : start + " without " + end + "; ignored to the end of the file");
}

// Each file's first few notes, then how many more it has: a file of
// thousands of stray markers gives a few lines, not thousands.
constexpr int kIgnoreNotesPerFile = 5;

void WarnOfIgnoreNotes(const AnalysisResult& r,
                       const std::function<void(const std::string&)>& warn) {
    // Without row origins all notes count as belonging to file 0 and form a single group, so the
    // limit then applies to the listing as a whole.
    const auto fileOf = [&](const IgnoreMarkerNote& note) {
        return r.rows.empty() ? 0 : r.rows[static_cast<std::size_t>(note.row)].file;
    };
    const std::vector<IgnoreMarkerNote>& notes = r.ignoreNotes;
    for (std::size_t from = 0; from < notes.size();) {
        // The notes come in the order of the listing, so a file's are together.
        const int file = fileOf(notes[from]);
        std::size_t to = from;
        while (to < notes.size() && fileOf(notes[to]) == file)
            ++to;
        // With 8 notes for a file, 5 are printed and the remaining 3 are summed up in one line;
        // with 5 or fewer there is no summing up.
        const std::size_t shown = std::min(to - from, std::size_t{kIgnoreNotesPerFile});
        for (std::size_t k = from; k < from + shown; ++k)
            warn(IgnoreNoteText(r, notes[k]));
        if (const std::size_t rest = to - from - shown; rest > 0) {
            const std::string where = r.rows.empty() ? ListingSubject(r) : FileName(r, file);
            warn("twinscope-cli: warning: " + where + ": " + std::to_string(rest) +
                 " more ignore markers without their other half");
        }
        // The note at from always matches its own file, so to has moved on by at least one and the
        // loop ends.
        from = to;
    }
}

// The error line of a stop; empty for none and for NoExecutableLines.
std::string StopText(const AnalysisResult& r) {
    const AnalysisStop& s = r.stop;
    // There is no default branch, so a compiler can warn when a new StopReason is not handled. The
    // return after the switch serves values outside the enumeration.
    switch (s.reason) {
        case StopReason::None:
        case StopReason::NoExecutableLines:
            // An empty text means no error to CheckAnalysed, so a listing without executable lines
            // comes back as a normal result, and the caller can tell it by stop.reason.
            return std::string();
        case StopReason::Cancelled:  // the command line asks for no cancelling
            return "the analysis was cancelled";
        case StopReason::Unreadable:
            // ExpandInputs has opened every file; this is a file that changed since.
        case StopReason::NumbersNotPadded:
            return s.message;
        case StopReason::NumberBeyond32Bits:
            return FileName(r, s.file) + " line " + std::to_string(s.fileLine) +
                   ": the line number " + Shown(s.text) + " does not fit in 32 bits";
        case StopReason::PreparationFailed:
        case StopReason::EngineFailed:
            return ListingSubject(r) + ": " + s.message;
        case StopReason::TooFewLines:
            return ListingSubject(r) + ": fewer than two non-blank lines, nothing to compare";
        case StopReason::LineNumbersUnreadable:
            return ListingSubject(r) + ": cannot read the line numbers of the first two lines (" +
                   Quoted(s.first) + " and " + Quoted(s.second) +
                   "); only listings whose line numbers step by 1 to 10 are analysed";
        case StopReason::LineStepOutOfRange:
            return ListingSubject(r) + ": the line numbers step by " + std::to_string(r.lineStep) +
                   "; only steps of 1 to 10 are analysed";
        case StopReason::NotNumberedFromOne:
            return ListingSubject(r) + ": the first line is numbered " + Shown(s.text) +
                   "; only listings numbered from 1 up are analysed";
    }
    return "the analysis stopped";
}

}  // namespace

AnalysisResult AnalyseOrFail(const AnalysisRequest& request,
                             const std::function<void(const std::string&)>& warn) {
    return CheckAnalysed(Analyse(request), warn);
}

AnalysisResult CheckAnalysed(AnalysisResult result,
                             const std::function<void(const std::string&)>& warn) {
    // An empty function means that no warnings are wanted. They go out before the check below, so
    // the user sees them even when the analysis then fails.
    if (warn)
        WarnOfIgnoreNotes(result, warn);
    if (const std::string error = StopText(result); !error.empty())
        throw CliError(error);
    return result;
}

}  // namespace twinscope::cli
