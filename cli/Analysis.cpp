#include "cli/Analysis.h"

#include <string_view>

#include "cli/CliError.h"
#include "core/IgnoreMarkers.h"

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

std::string FileName(const AnalysisResult& r, int file) {
    return Quoted(r.files[static_cast<std::size_t>(file)]);
}

std::string IgnoreNoteText(const AnalysisResult& r, const IgnoreMarkerNote& note) {
    std::string where = ListingSubject(r);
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

// The error line of a stop; empty for none and for NoExecutableLines.
std::string StopText(const AnalysisResult& r) {
    const AnalysisStop& s = r.stop;
    switch (s.reason) {
        case StopReason::None:
        case StopReason::NoExecutableLines:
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
    if (warn) {
        for (const IgnoreMarkerNote& note : result.ignoreNotes)
            warn(IgnoreNoteText(result, note));
    }
    if (const std::string error = StopText(result); !error.empty())
        throw CliError(error);
    return result;
}

}  // namespace twinscope::cli
