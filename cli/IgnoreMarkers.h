// Regions that the user takes out of the comparison: from a line holding
// "twinscope:ignore-start" (in a comment of any language) to the line holding
// the matching "twinscope:ignore-end". Found in the text before comments are
// removed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/Analysis.h"

namespace twinscope::cli {

// Per listing row, whether it lies in a region (both marker lines included).
// Regions nest; one left open ends with its file, and warn is told so; an end
// without a start is passed over, with a warning too.
std::vector<bool> IgnoredRows(const AnalysisResult& result,
                              const std::function<void(const std::string&)>& warn);

}  // namespace twinscope::cli
