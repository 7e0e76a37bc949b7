#include "core/ListingRows.h"

#include <algorithm>
#include <limits>

#include "engine/Text.h"

namespace twinscope {

long long LeadingNumberOf(std::string_view line) {
    constexpr long long kCap = 1LL << 62;
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return -1;
    // Leading zeros add nothing. Once capped the value stays so, and the rest
    // of the digits need no reading.
    std::size_t i = LeadingZeros(line);
    long long v = 0;
    for (; i < line.size() && v < kCap; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            break;
        v = v >= kCap / 10 ? kCap : v * 10 + (c - '0');
    }
    return v;
}

std::optional<long long> LineNumberValue(std::string_view field) {
    if (field.empty())
        return std::nullopt;
    long long value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return value;
}

namespace {

// Binary search over rows whose leading numbers increase strictly;
// numberAt(row) gives the leading number of a row.
template <typename NumberAt>
std::optional<int> SearchRow(int count, long long lineNo, NumberAt numberAt) {
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const long long v = numberAt(mid);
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

}  // namespace

std::optional<int> RowOfLineNumber(const StringList& listing, long long lineNo) {
    const auto& entries = listing.Entries();
    return SearchRow(listing.Count(), lineNo, [&](int row) {
        return LeadingNumberOf(entries[static_cast<std::size_t>(row)].text);
    });
}

ListingRowIndex::ListingRowIndex(const StringList& listing) {
    numbers_.reserve(static_cast<std::size_t>(listing.Count()));
    for (const auto& e : listing.Entries())
        numbers_.push_back(LeadingNumberOf(e.text));
}

std::optional<int> ListingRowIndex::RowOf(long long lineNo) const {
    // The same probes as RowOfLineNumber, over the numbers read once.
    return SearchRow(static_cast<int>(numbers_.size()), lineNo,
                     [&](int row) { return numbers_[static_cast<std::size_t>(row)]; });
}

EntryRowIndex::EntryRowIndex(const StringList& listing, const std::vector<int>& entryRows)
    : listing_(listing), entryRows_(entryRows) {}

std::optional<int> EntryRowIndex::RowOf(long long lineNo, int entry) const {
    if (entry >= 0 && static_cast<std::size_t>(entry) < entryRows_.size()) {
        const int row = entryRows_[static_cast<std::size_t>(entry)];
        if (row >= 0 && row < listing_.Count() && LeadingNumberOf(listing_.Get(row)) == lineNo)
            return row;
    }
    return RowOfLineNumber(listing_, lineNo);
}

std::string FileOfRow(const StringList& fileList, int row) {
    std::string candidate;
    for (const auto& entry : fileList.Entries()) {
        if (entry.tag < 0)
            continue;  // kNoHeaderRow: the file gave no lines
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
        names_.push_back(entry.text);
        stops_.push_back(stops_.empty() ? entry.tag : std::max(stops_.back(), entry.tag));
    }
}

std::string_view FileRowIndex::FileOf(int row) const {
    // The walk stops at the first entry whose header row is row or more, which
    // is the first entry whose running maximum reaches row; the maxima never
    // fall, so they can be searched.
    const auto stop = std::lower_bound(stops_.begin(), stops_.end(), row);
    const auto k = static_cast<std::size_t>(stop - stops_.begin());
    return k == 0 ? std::string_view() : names_[k - 1];
}

}  // namespace twinscope
