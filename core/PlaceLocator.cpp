#include "core/PlaceLocator.h"

#include <algorithm>

#include "core/ListingRows.h"
#include "engine/EngineJobs.h"

namespace twinscope {

std::string_view FileListName(const StringList* fileList, int file) {
    if (fileList == nullptr || file < 0 || file >= fileList->Count())
        return {};
    return fileList->Get(file);
}

namespace {

// The leading number of every entry, read in pieces on up to jobs threads.
std::vector<long long> LeadingNumbers(StringList::EntryRange entries, int jobs) {
    std::vector<long long> numbers(entries.size());
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    RunOnJobs(static_cast<int>((entries.size() + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(entries.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k)
            numbers[k] = LeadingNumberOf(entries[k].text);
    });
    return numbers;
}

}  // namespace

std::vector<int> TranListRows(const DupDetector& detector, const StringList& listing, int jobs) {
    // Each row's number read once: a number field may hold millions of
    // leading zeros, and the walk below compares a row more than once.
    const std::vector<long long> numbers = LeadingNumbers(detector.TranList.Entries(), jobs);
    const std::vector<long long> rowNumbers = LeadingNumbers(listing.Entries(), jobs);
    std::vector<int> rows(numbers.size(), -1);
    std::size_t row = 0;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        while (row < rowNumbers.size() && rowNumbers[row] < numbers[k])
            ++row;
        if (row < rowNumbers.size() && rowNumbers[row] == numbers[k])
            rows[k] = static_cast<int>(row);
    }
    return rows;
}

PlaceLocator::PlaceLocator(const StringList* listing, const std::vector<RowOrigin>* rows,
                           const DupDetector* detector, const std::vector<int>* entryRows)
    : listing_(listing), rows_(rows), detector_(detector) {
    if (entryRows == nullptr && listing != nullptr && detector != nullptr) {
        madeRows_ = TranListRows(*detector, *listing);
        entryRows = &madeRows_;
    }
    entryRows_ = entryRows;
}

std::optional<int> PlaceLocator::RowOf(long long lineNo, int entry) const {
    if (listing_ == nullptr)
        return std::nullopt;
    const StringList& listing = *listing_;
    if (entryRows_ != nullptr && entry >= 0 &&
        static_cast<std::size_t>(entry) < entryRows_->size()) {
        const int row = (*entryRows_)[static_cast<std::size_t>(entry)];
        if (row >= 0 && row < listing.Count() && LeadingNumberOf(listing.Get(row)) == lineNo)
            return row;
    }
    // By halves: the numbers of a prepared listing rise.
    int lo = 0;
    int hi = listing.Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const long long v = LeadingNumberOf(listing.Get(mid));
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

long long PlaceLocator::RunEnd(int length, long long start, int entry) const {
    // RunEndLineNo's search: the start among the lines that leave room for
    // the run, by their leading numbers (an entry begins with its line
    // number, the digits of the listing line's number field). The fields
    // have one width, so their byte order is the order of their values, and
    // the numbers are sorted: the search stops at entry when entry carries
    // start and the line before it a smaller number.
    if (detector_ == nullptr)
        return -1;
    const StringList& tran = detector_->TranList;
    const int count = tran.Count();
    if (length < 1 || length > count || start < 0)
        return -1;
    const auto number = [&](int k) { return LeadingNumberOf(tran.Get(k)); };
    const int end = count - length + 1;
    int at = 0;
    if (entry >= 0 && entry < count && number(entry) == start &&
        (entry == 0 || number(entry - 1) < start)) {
        at = entry;
    } else {
        // The first entry numbered start or more, by halves: the numbers
        // rise. (A plain loop: clang 14 cannot take the ranges version with
        // GCC 12's library, and the fuzzing build uses clang.)
        int lo = 0;
        int hi = end;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (number(mid) < start) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        at = lo;
    }
    if (at >= end || number(at) != start)
        return -1;
    return number(at + length - 1);
}

std::optional<CopyPlace> PlaceLocator::PlaceOfRows(int firstRow, int lastRow) const {
    if (rows_ == nullptr || firstRow < 0 || lastRow < firstRow ||
        static_cast<std::size_t>(lastRow) >= rows_->size())
        return std::nullopt;
    const std::vector<RowOrigin>& rows = *rows_;
    auto isHeader = [&rows](int row) { return rows[static_cast<std::size_t>(row)].fileLine == 0; };
    if (isHeader(firstRow) && firstRow < lastRow)
        ++firstRow;
    if (isHeader(lastRow) && lastRow > firstRow)
        --lastRow;
    const RowOrigin& first = rows[static_cast<std::size_t>(firstRow)];
    const RowOrigin& last = rows[static_cast<std::size_t>(lastRow)];
    return CopyPlace{first.file, first.fileLine, last.file, last.fileLine};
}

CopyPlace PlaceLocator::PlaceOfRun(int entry, int length) const {
    if (entryRows_ == nullptr || entry < 0 || length < 1 ||
        static_cast<std::size_t>(entry) + static_cast<std::size_t>(length) > entryRows_->size())
        return {};
    const auto& entryRows = *entryRows_;
    return PlaceOfRows(entryRows[static_cast<std::size_t>(entry)],
                       entryRows[static_cast<std::size_t>(entry + length - 1)])
        .value_or(CopyPlace{});
}

int PlaceLocator::FileOfRow(int row) const {
    if (rows_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_->size())
        return -1;
    const RowOrigin& at = (*rows_)[static_cast<std::size_t>(row)];
    if (at.fileLine > 0)
        return at.file;
    // A header row is the first row of its file: the row before it is the
    // last of the file before, and before the first header there is none.
    return row == 0 ? -1 : (*rows_)[static_cast<std::size_t>(row) - 1].file;
}

PlaceLocator::NamedCopy PlaceLocator::NamedBy(const MatchLineWriter& fields, int length,
                                              int entry) const {
    NamedCopy copy;
    copy.first = LineNumberValue(fields.Field(entry)).value_or(-1);
    copy.last = RunEnd(length, copy.first, entry);
    const auto firstRow = RowOf(copy.first, entry);
    const auto lastRow = RowOf(copy.last, entry + length - 1);
    if (firstRow && lastRow)
        copy.place = PlaceOfRows(*firstRow, *lastRow).value_or(CopyPlace{});
    return copy;
}

}  // namespace twinscope
