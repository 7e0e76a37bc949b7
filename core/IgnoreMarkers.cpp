#include "core/IgnoreMarkers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

// The markers' common beginning; what follows it tells which one it is.
constexpr std::string_view kMarkerStem = "twinscope:ignore-";
constexpr std::size_t kColonInStem = kMarkerStem.find(':');
static_assert(kIgnoreStart.starts_with(kMarkerStem) && kIgnoreEnd.starts_with(kMarkerStem));
static_assert(kMarkerStem.find(':', kColonInStem + 1) == std::string_view::npos);

// Whether the stem stands anywhere in the line. The line is searched for
// colons (rare in most code) and the words around each compared, which is
// much cheaper than a search for the whole stem.
bool HoldsStem(std::string_view line) {
    for (std::size_t colon = line.find(':', kColonInStem); colon != std::string_view::npos;
         colon = line.find(':', colon + 1)) {
        if (line.substr(colon - kColonInStem).starts_with(kMarkerStem))
            return true;
    }
    return false;
}

// Per row, whether it may hold a marker, searched in pieces on up to jobs
// threads; the markers themselves are read in order by the caller.
std::vector<unsigned char> RowsWithStem(const StringList& listing, int jobs) {
    const auto lines = listing.Entries();
    std::vector<unsigned char> stems(lines.size(), 0);
    constexpr std::size_t kPiece = std::size_t{1} << 14;
    RunOnJobs(static_cast<int>((lines.size() + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(lines.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k)
            stems[k] = HoldsStem(lines[k].text);
    });
    return stems;
}

}  // namespace

std::vector<bool> IgnoredRows(const StringList& listing, const std::vector<RowOrigin>& rows,
                              std::vector<IgnoreMarkerNote>& notes, int jobs) {
    const int count = listing.Count();
    std::vector<bool> ignored(static_cast<std::size_t>(count), false);
    const std::vector<unsigned char> stems = RowsWithStem(listing, jobs);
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
        // A line inside a region, or holding a marker that opens or closes
        // one, is left out. The markers count in the order they are written,
        // also within a line: "end start" closes first, then opens.
        bool inside = depth > 0;
        if (stems[static_cast<std::size_t>(row)] != 0) {
            const std::string_view line = listing.Get(row);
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
        }
        if (inside)
            ignored[static_cast<std::size_t>(row)] = true;
    }
    closeFile();
    return ignored;
}

}  // namespace twinscope
