// Fuzz target for the ignore markers: IgnoredRows over the lines of a file,
// or of a joined listing whose lines that begin with "0 " are the header rows
// of its files (as the multi-file join writes them).
//
//   byte 0   bit 0: a joined listing, else one file
//   rest     the lines
//
// Checked are properties that hold however the markers of one line are
// ordered and however many notes are kept:
// - one flag per row; a header row is never ignored and holds no note (it
//   is a file's name, not its text);
// - a row is ignored only if it holds a start marker or follows an ignored
//   row of its file; a start marker's row is ignored; an ignored row whose
//   line holds no end marker is followed by an ignored row, up to its file's
//   end (a region ends at an end marker or with its file);
// - every note is on a row of the listing, in listing order, an unmatched end
//   on a row with an end marker, a start left open on an ignored row with a
//   start marker whose region runs to its file's end.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/IgnoreMarkers.h"
#include "core/MultiFile.h"
#include "engine/StringList.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope;
using twinscope::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool joined = (data[0] & 1) != 0;
    StringList listing;
    listing.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const int count = listing.Count();

    std::vector<RowOrigin> rows;
    if (joined) {
        int file = -1;
        int fileLine = 0;
        for (int row = 0; row < count; ++row) {
            if (listing.Get(row).starts_with("0 ")) {
                rows.push_back({++file, 0});
                fileLine = 0;
            } else {
                rows.push_back({file, ++fileLine});
            }
        }
    }
    auto header = [&](int row) {
        return !rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0;
    };
    auto holds = [&](int row, std::string_view marker) {
        return listing.Get(row).find(marker) != std::string_view::npos;
    };

    std::vector<IgnoreMarkerNote> notes;
    const std::vector<bool> ignored = IgnoredRows(listing, rows, notes);
    Check(ignored.size() == static_cast<std::size_t>(count), "IgnoredRows: not one flag per row");
    auto at = [&](int row) { return static_cast<bool>(ignored[static_cast<std::size_t>(row)]); };
    // Per row: whether it and every row after it in its file are ignored.
    std::vector<bool> ignoredToFileEnd(static_cast<std::size_t>(count));
    for (int row = count - 1; row >= 0; --row) {
        const bool last = row == count - 1 || header(row + 1);
        ignoredToFileEnd[static_cast<std::size_t>(row)] =
            at(row) && (last || ignoredToFileEnd[static_cast<std::size_t>(row) + 1]);
    }
    // Every note stands for one marker.
    std::size_t markers = 0;
    auto occurrences = [](std::string_view line, std::string_view marker) {
        std::size_t n = 0;
        for (auto p = line.find(marker); p != std::string_view::npos; p = line.find(marker, p + 1))
            ++n;
        return n;
    };

    for (int row = 0; row < count; ++row) {
        if (header(row)) {
            Check(!at(row), "IgnoredRows: a header row is ignored");
            continue;
        }
        markers +=
            occurrences(listing.Get(row), kIgnoreStart) + occurrences(listing.Get(row), kIgnoreEnd);
        const bool follows = row > 0 && !header(row - 1) && at(row - 1);
        if (at(row))
            Check(holds(row, kIgnoreStart) || follows,
                  "IgnoredRows: a row ignored without a start marker before it in its file");
        if (holds(row, kIgnoreStart))
            Check(at(row), "IgnoredRows: a start marker's row is not ignored");
        if (follows && !holds(row - 1, kIgnoreEnd))
            Check(at(row), "IgnoredRows: a region ends without an end marker");
    }

    Check(notes.size() <= markers, "IgnoredRows: more notes than markers");
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const int row = notes[k].row;
        Check(0 <= row && row < count, "IgnoredRows: a note outside the listing");
        Check(!header(row), "IgnoredRows: a note on a header row");
        Check(k == 0 || notes[k - 1].row <= row, "IgnoredRows: notes out of listing order");
        if (notes[k].unmatchedEnd) {
            Check(holds(row, kIgnoreEnd), "IgnoredRows: an unmatched end on a row without one");
        } else {
            Check(holds(row, kIgnoreStart), "IgnoredRows: an open start on a row without one");
            Check(ignoredToFileEnd[static_cast<std::size_t>(row)],
                  "IgnoredRows: a start left open whose region ends before its file");
        }
    }
    return 0;
}
