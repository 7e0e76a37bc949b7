#include "core/IgnoreMarkers.h"

#include <string>
#include <string_view>

namespace twinscope {

namespace {

// The markers' common beginning; what follows it tells which one it is.
constexpr std::string_view kMarkerStem = "twinscope:ignore-";
static_assert(kIgnoreStart.substr(0, kMarkerStem.size()) == kMarkerStem);
static_assert(kIgnoreEnd.substr(0, kMarkerStem.size()) == kMarkerStem);

}  // namespace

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
        // A line inside a region, or holding a marker that opens or closes
        // one, is left out. The markers count in the order they are written,
        // also within a line: "end start" closes first, then opens.
        bool inside = depth > 0;
        for (std::size_t at = line.find(kMarkerStem); at != std::string_view::npos;
             at = line.find(kMarkerStem, at + 1)) {
            const std::string_view rest = line.substr(at);
            if (rest.starts_with(kIgnoreStart)) {
                if (depth++ == 0)
                    openedAt = row;
                inside = true;
            } else if (rest.starts_with(kIgnoreEnd)) {
                if (depth > 0) {
                    --depth;
                } else {
                    notes.push_back({true, row});
                }
            }
        }
        if (inside)
            ignored[static_cast<std::size_t>(row)] = true;
    }
    closeFile();
    return ignored;
}

}  // namespace twinscope
