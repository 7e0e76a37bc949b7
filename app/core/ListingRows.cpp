/*
 * Finds the row that carries a given line number, and the file that a given row came from. Each
 * lookup has a direct form working on the lists themselves and an index class that prepares them
 * once for many lookups. Both forms give the same answers for the same lists, so a change to one
 * search has to be made in the other.
 */
#include "ListingRows.h"

#include <algorithm>

namespace twinscope {

long long LeadingNumberOf(std::string_view line) {
    constexpr long long kCap = 1LL << 62;
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return -1;
    long long v = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        // Clamps before multiplying, so a digit run of any length ends at 2^62 at most and cannot
        // overflow.
        v = v >= kCap / 10 ? kCap : v * 10 + (c - '0');
    }
    return v;
}

// Needs leading numbers that rise down the listing. A row without one reads as -1 and sends a
// search for a non-negative number to the rows below.
std::optional<int> RowOfLineNumber(const StringList& listing, long long lineNo) {
    const auto& entries = listing.Entries();
    int lo = 0;
    int hi = listing.Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const long long v = LeadingNumberOf(entries[static_cast<std::size_t>(mid)].text);
        if (v == lineNo)
            return mid;
        if (v < lineNo) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return std::nullopt;
}

ListingRowIndex::ListingRowIndex(const StringList& listing) {
    numbers_.reserve(static_cast<std::size_t>(listing.Count()));
    for (const auto& e : listing.Entries())
        numbers_.push_back(LeadingNumberOf(e.text));
}

std::optional<int> ListingRowIndex::RowOf(long long lineNo) const {
    // The probes of RowOfLineNumber, step for step.
    int lo = 0;
    int hi = static_cast<int>(numbers_.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const long long v = numbers_[static_cast<std::size_t>(mid)];
        if (v == lineNo)
            return mid;
        if (v < lineNo) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return std::nullopt;
}

std::string FileOfRow(const StringList& fileList, int row) {
    std::string candidate;
    for (const auto& entry : fileList.Entries()) {
        if (entry.tag < 0)
            continue;  // kNoHeaderRow: the file gave no lines
        // With headers at rows 0 and 5, row 6 gives the second file but row 5 still gives the
        // first.
        if (entry.tag >= row)
            break;
        candidate = entry.text;
    }
    return candidate;
}

FileRowIndex::FileRowIndex(const StringList& fileList) {
    for (const auto& entry : fileList.Entries()) {
        if (entry.tag < 0)
            continue;  // kNoHeaderRow
        // Points into fileList, which must outlive this index and stay unchanged.
        names_.push_back(&entry.text);
        // Tags 4, 2, 9 are stored as 4, 4, 9; row 6 then stops at 9 and yields the second name.
        stops_.push_back(stops_.empty() ? entry.tag : std::max(stops_.back(), entry.tag));
    }
}

const std::string& FileRowIndex::FileOf(int row) const {
    // The walk stops at the first entry whose header row is row or more, which
    // is the first entry whose running maximum reaches row; the maxima never
    // fall, so they can be searched.
    static const std::string kNone;
    const auto stop = std::lower_bound(stops_.begin(), stops_.end(), row);
    const auto k = static_cast<std::size_t>(stop - stops_.begin());
    return k == 0 ? kNone : *names_[k - 1];
}

}  // namespace twinscope
