// The analysis as twinscope-cli runs it: every stop that the window passes
// over in silence is an error here, worded for the terminal, because a CI
// job must never read "not analysed" as "no duplicates".
#pragma once

#include <functional>
#include <string>

#include "core/Analysis.h"

namespace twinscope::cli {

// Runs the analysis; raises CliError with a message naming the file(s)
// concerned for every stop but NoExecutableLines (the caller words that one,
// as the run still writes its outputs). The ignore markers' notes go to warn
// first, one line each, without its line end: a file's first five, then one
// line with the count of the rest. An empty warn takes none of them.
AnalysisResult AnalyseOrFail(const AnalysisRequest& request,
                             const std::function<void(const std::string&)>& warn);
// The same over a result that the caller's own analysis gave (an index's).
AnalysisResult CheckAnalysed(AnalysisResult result,
                             const std::function<void(const std::string&)>& warn);

// How messages name the listing: the file (also the only one of a
// multi-file run), or the one contributing file of a multi-file run, or
// "the N files".
std::string ListingSubject(const AnalysisResult& result);

}  // namespace twinscope::cli
