// Regions that the user takes out of the comparison: from a line holding
// "twinscope:ignore-start" (in a comment of any language) to the line holding
// the matching "twinscope:ignore-end". Found in the text before comments are
// removed.
#pragma once

#include <string_view>
#include <vector>

#include "core/Analysis.h"

namespace twinscope {

inline constexpr std::string_view kIgnoreStart = "twinscope:ignore-start";
inline constexpr std::string_view kIgnoreEnd = "twinscope:ignore-end";

// Per listing row, whether it lies in a region (both marker lines included).
// rows: per row its file (empty: one file). Regions nest; one left open ends
// with its file, and an end without a start is passed over; notes gets both.
// The rows are searched for markers on up to jobs threads.
std::vector<bool> IgnoredRows(const StringList& listing, const std::vector<RowOrigin>& rows,
                              std::vector<IgnoreMarkerNote>& notes, int jobs = 1);

}  // namespace twinscope
