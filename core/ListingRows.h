// Finding listing rows and files from the line numbers of match lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/StringList.h"

namespace twinscope {

// Row of the prepared listing whose leading number has the value lineNo
// (numbers of a prepared listing increase strictly, so this is a binary
// search). nullopt when no row carries it.
std::optional<int> RowOfLineNumber(const StringList& listing, long long lineNo);

// RowOfLineNumber for many numbers of one listing: the leading numbers sit
// in one array, so that a report of millions of lines does not read the
// listing's scattered lines again for every lookup. Holds a copy of the
// numbers, so it answers for the listing as it was when built.
class ListingRowIndex {
public:
    explicit ListingRowIndex(const StringList& listing);
    // The same row as RowOfLineNumber(listing, lineNo).
    std::optional<int> RowOf(long long lineNo) const;

private:
    std::vector<long long> numbers_;
};

// RowOfLineNumber for the line numbers of translated lines whose rows are
// known (TranListRows): a prepared listing's numbers increase strictly, so
// the row of an entry that carries the number asked for is the only row
// that does, and no search is needed. Other numbers are searched for. Refers
// to listing and entryRows, which must outlive it and not change.
class EntryRowIndex {
public:
    EntryRowIndex(const StringList& listing, const std::vector<int>& entryRows);
    // The same row as RowOfLineNumber(listing, lineNo); entry is the
    // TranList entry whose line is likely to carry lineNo.
    std::optional<int> RowOf(long long lineNo, int entry) const;

private:
    const StringList& listing_;
    const std::vector<int>& entryRows_;
};

// Value of the digits from column 1 of a listing line; -1 when column 1 is
// not a digit. Saturates far above any 32-bit number instead of wrapping.
long long LeadingNumberOf(std::string_view line);

// The value of a line-number field of a match line (digits only, leading
// zeros allowed); nullopt for anything else, an empty field or a value that
// no listing row can carry (beyond 32 bits) included.
std::optional<long long> LineNumberValue(std::string_view field);

// Tag value marking a FileList entry whose file contributed no lines.
inline constexpr int kNoHeaderRow = -1;

// Name of the file whose header line is the last one before row; entries
// with kNoHeaderRow are passed over; "" when row lies on or before the first
// header.
std::string FileOfRow(const StringList& fileList, int row);

// FileOfRow for many rows of one file list: a binary search instead of a
// walk over every file, so that a report of a large tree does not take
// (duplicates x files) steps. Refers to fileList, which must outlive it and
// not change.
class FileRowIndex {
public:
    explicit FileRowIndex(const StringList& fileList);
    // The same name as FileOfRow(fileList, row).
    std::string_view FileOf(int row) const;

private:
    std::vector<std::string_view> names_;  // entries with a header row, in order
    std::vector<int> stops_;               // highest header row up to each of them
};

}  // namespace twinscope
