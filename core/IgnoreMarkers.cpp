#include "core/IgnoreMarkers.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

constexpr unsigned char kStartsRegion = 1;
constexpr unsigned char kEndsRegion = 2;

// Both markers begin with the same words: the line is searched for those
// once, with a searcher that skips ahead by their length, and the rest of
// each occurrence tells which marker it is.
constexpr std::string_view kMarkerStem = "twinscope:ignore-";
static_assert(kIgnoreStart.starts_with(kMarkerStem) && kIgnoreEnd.starts_with(kMarkerStem));

unsigned char MarkersIn(std::string_view line,
                        const std::boyer_moore_horspool_searcher<const char*>& stem) {
    unsigned char found = 0;
    for (auto at = line.begin();;) {
        at = std::search(at, line.end(), stem);
        if (at == line.end())
            return found;
        const std::string_view rest(at, line.end());
        if (rest.starts_with(kIgnoreStart))
            found |= kStartsRegion;
        if (rest.starts_with(kIgnoreEnd))
            found |= kEndsRegion;
        ++at;
    }
}

// The markers of every row, searched in pieces on up to jobs threads.
std::vector<unsigned char> MarkersOfRows(const StringList& listing, int jobs) {
    const auto lines = listing.Entries();
    std::vector<unsigned char> markers(lines.size(), 0);
    const std::boyer_moore_horspool_searcher stem(kMarkerStem.begin(), kMarkerStem.end());
    constexpr std::size_t kPiece = std::size_t{1} << 14;
    RunOnJobs(static_cast<int>((lines.size() + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(lines.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k)
            markers[k] = MarkersIn(lines[k].text, stem);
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
