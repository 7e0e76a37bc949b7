/*
 * Walks the listing once with a nesting depth that start markers raise and end markers lower, and
 * flags each row met while the depth is above zero. The depth falls back to zero at each header
 * row and after the last row, so a region can't reach into the next file.
 */
#include "cli/IgnoreMarkers.h"

#include <string_view>

#include "cli/CliError.h"

namespace twinscope::cli {

namespace {

constexpr std::string_view kIgnoreStart = "twinscope:ignore-start";
constexpr std::string_view kIgnoreEnd = "twinscope:ignore-end";

}  // namespace

std::vector<bool> IgnoredRows(const AnalysisResult& r,
                              const std::function<void(const std::string&)>& warn) {
    const int count = r.listing.Count();
    std::vector<bool> ignored(static_cast<std::size_t>(count), false);
    int depth = 0;
    int openedAt = -1;
    // Without row origins there is no file or line to name, so the message names the listing as a
    // whole.
    auto where = [&](int row) {
        if (r.rows.empty())
            return ListingSubject(r);
        const RowOrigin& o = r.rows[static_cast<std::size_t>(row)];
        return Quoted(r.files[static_cast<std::size_t>(o.file)]) + " line " +
               std::to_string(o.fileLine);
    };
    auto closeFile = [&]() {
        if (depth > 0 && warn)
            warn("twinscope-cli: warning: " + where(openedAt) + ": " + std::string(kIgnoreStart) +
                 " without " + std::string(kIgnoreEnd) + "; ignored to the end of the file");
        depth = 0;
    };
    for (int row = 0; row < count; ++row) {
        if (!r.rows.empty() && r.rows[static_cast<std::size_t>(row)].fileLine == 0)
            closeFile();  // a header line: the next file begins
        const std::string_view line = r.listing.Get(row);
        const bool starts = line.find(kIgnoreStart) != std::string::npos;
        const bool ends = line.find(kIgnoreEnd) != std::string::npos;
        if (starts) {
            // Only the outermost start is remembered. With starts on rows 3 and 5 and one end on
            // row 8, the warning names row 3.
            if (depth++ == 0)
                openedAt = row;
        }
        // Tested after the start and before the end is counted, so both marker rows are flagged,
        // as is a row that holds both.
        if (depth > 0)
            ignored[static_cast<std::size_t>(row)] = true;
        if (ends) {
            if (depth > 0) {
                --depth;
            } else if (warn) {
                warn("twinscope-cli: warning: " + where(row) + ": " + std::string(kIgnoreEnd) +
                     " without " + std::string(kIgnoreStart) + "; passed over");
            }
        }
    }
    closeFile();
    return ignored;
}

}  // namespace twinscope::cli
