#include "core/IgnoreMarkers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

constexpr unsigned char kStartsRegion = 1;
constexpr unsigned char kEndsRegion = 2;

// Both markers begin with the same words, in which one colon stands: the
// line is searched for colons (memchr, rare in most code), and the words
// around each tell whether a marker stands there, and which.
constexpr std::string_view kMarkerStem = "twinscope:ignore-";
constexpr std::size_t kColonInStem = kMarkerStem.find(':');
static_assert(kIgnoreStart.starts_with(kMarkerStem) && kIgnoreEnd.starts_with(kMarkerStem));
static_assert(kMarkerStem.find(':', kColonInStem + 1) == std::string_view::npos);

unsigned char MarkersIn(std::string_view line) {
    unsigned char found = 0;
    for (std::size_t colon = line.find(':', kColonInStem); colon != std::string_view::npos;
         colon = line.find(':', colon + 1)) {
        const std::string_view rest = line.substr(colon - kColonInStem);
        if (rest.starts_with(kIgnoreStart))
            found |= kStartsRegion;
        else if (rest.starts_with(kIgnoreEnd))
            found |= kEndsRegion;
    }
    return found;
}

// The markers of every row, searched in pieces on up to jobs threads.
std::vector<unsigned char> MarkersOfRows(const StringList& listing, int jobs) {
    const auto lines = listing.Entries();
    std::vector<unsigned char> markers(lines.size(), 0);
    constexpr std::size_t kPiece = std::size_t{1} << 14;
    RunOnJobs(static_cast<int>((lines.size() + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(lines.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k)
            markers[k] = MarkersIn(lines[k].text);
    });
    return markers;
}

}  // namespace

std::vector<bool> IgnoredRows(const StringList& listing, const std::vector<RowOrigin>& rows,
                              std::vector<IgnoreMarkerNote>& notes, int jobs) {
    const int count = listing.Count();
    const std::vector<unsigned char> markers = MarkersOfRows(listing, jobs);
    std::vector<bool> ignored(static_cast<std::size_t>(count), false);
    int depth = 0;
    int openedAt = -1;
    auto closeFile = [&]() {
        if (depth > 0)
            notes.push_back({false, openedAt});
        depth = 0;
    };
    for (int row = 0; row < count; ++row) {
        if (!rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0)
            closeFile();  // a header line: the next file begins
        const unsigned char found = markers[static_cast<std::size_t>(row)];
        const bool starts = (found & kStartsRegion) != 0;
        const bool ends = (found & kEndsRegion) != 0;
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
