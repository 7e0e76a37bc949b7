#include "core/IgnoreMarkers.h"

#include <string>
#include <string_view>

namespace twinscope {

std::vector<bool> IgnoredRows(const StringList& listing, const std::vector<RowOrigin>& rows,
                              std::vector<IgnoreMarkerNote>& notes) {
    const int count = listing.Count();
    std::vector<bool> ignored(static_cast<std::size_t>(count), false);
    int depth = 0;
    int openedAt = -1;
    auto closeFile = [&]() {
        if (depth > 0)
            notes.push_back({false, openedAt});
        depth = 0;
    };
    for (int row = 0; row < count; ++row) {
        if (!rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0) {
            // A header line: the next file begins. It holds the file's name,
            // not its text, so a marker in the name counts for nothing.
            closeFile();
            continue;
        }
        const std::string_view line = listing.Get(row);
        const bool starts = line.find(kIgnoreStart) != std::string::npos;
        const bool ends = line.find(kIgnoreEnd) != std::string::npos;
        if (starts) {
            if (depth++ == 0)
                openedAt = row;
        }
        if (depth > 0)
            ignored[static_cast<std::size_t>(row)] = true;
        if (ends) {
            if (depth > 0) {
                --depth;
            } else {
                notes.push_back({true, row});
            }
        }
    }
    closeFile();
    return ignored;
}

}  // namespace twinscope
