// Where a copy of a block lies in the files, and the one way of finding it:
// from a TranList entry or a listing line number to the row of the prepared
// listing, from rows to files and physical lines, and from the first line of
// a run of executable lines to its last. The report, every output of the
// command line, the clone classes and the window's match display all ask
// this locator.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/StringList.h"

namespace twinscope {

// Where one copy lies.
struct CopyPlace {
    int file = -1;      // index into the run's file list; -1 when unknown
    int firstLine = 0;  // physical line (1-based, blank lines counted) of the first line in file
    int lastFile = -1;  // file of the last line (differs only across a header line)
    int lastLine = 0;   // physical line of the last line in lastFile
    // Token runs: the 1-based byte columns of the copy's first byte in
    // firstLine and of its last byte in lastLine; 0 for a copy of whole lines.
    int firstColumn = 0;
    int lastColumn = 0;
    bool operator==(const CopyPlace&) const = default;

    bool HasColumns() const { return firstColumn > 0 && lastColumn > 0; }

    bool Known() const { return file >= 0; }
    // The copy's lines in the file of its first line, as a range
    // firstLine..lastLine with 1 <= firstLine <= lastLine: a copy that runs
    // on into the next file is shown by its first line alone.
    CopyPlace InFirstFile() const {
        CopyPlace part = *this;
        part.firstLine = std::max(1, firstLine);
        part.lastFile = file;
        part.lastLine = lastFile == file && lastLine >= part.firstLine ? lastLine : part.firstLine;
        if (part.lastLine != lastLine || part.firstLine != firstLine)
            part.firstColumn = part.lastColumn = 0;
        return part;
    }
};

// The name of file in a run's file list; "" for -1 (no file), an index
// outside the list or no list.
std::string_view FileListName(const StringList* fileList, int file);

// For each TranList entry, the row of the prepared listing it was translated
// from (-1 should a number not be found). One merge walk: both carry the
// same strictly increasing leading numbers, read beforehand on up to jobs
// threads.
std::vector<int> TranListRows(const DupDetector& detector, const StringList& listing, int jobs = 1);

// Answers for one run. Every part is optional and referred to, not copied:
// each must outlive the locator and not change.
//   listing     the prepared listing (RowOf)
//   rows        per listing row: file and physical line (places, FileOfRow)
//   detector    the translated lines (RunEnd)
//   entryRows   TranListRows of listing; made here when absent and both the
//               listing and the detector are given
class PlaceLocator {
public:
    PlaceLocator(const StringList* listing, const std::vector<RowOrigin>* rows,
                 const DupDetector* detector = nullptr,
                 const std::vector<int>* entryRows = nullptr);

    // The row whose leading number has the value lineNo (a prepared
    // listing's numbers increase strictly, so at most one does); nullopt when
    // no row carries it. entry, when not -1, is the TranList entry likely to
    // carry lineNo: its row answers without a search.
    std::optional<int> RowOf(long long lineNo, int entry = -1) const;

    // The number of the last line of the run of length translated lines that
    // begins at the line numbered start: DupDetector::RunEndLineNo's answer
    // as a number, -1 where it answers "". entry as for RowOf.
    long long RunEnd(int length, long long start, int entry = -1) const;

    // Where a copy over listing rows firstRow..lastRow lies. A header row
    // belongs to no file's text: a copy that begins on one begins, in the
    // files, on the line after it, and one that ends on one ends on the line
    // before it. nullopt when the rows do not cover them.
    std::optional<CopyPlace> PlaceOfRows(int firstRow, int lastRow) const;

    // The copy of length translated lines from TranList entry entry, by the
    // rows of its entries; unknown (file -1) when they are not known.
    CopyPlace PlaceOfRun(int entry, int length) const;

    // The file of a row: its own, or for a header row (which belongs to no
    // file's text) the file before it; -1 for the first header and for rows
    // the locator does not cover.
    int FileOfRow(int row) const;

    // A copy as the fields of its match line name it: the number of its
    // first line (-1 for a field that names none), of its last (RunEnd) and
    // its place in the files, through the rows that carry those numbers.
    struct NamedCopy {
        long long first = -1;
        long long last = -1;
        CopyPlace place;
    };
    NamedCopy NamedBy(const MatchLineWriter& fields, int length, int entry) const;

private:
    const StringList* listing_;
    const std::vector<RowOrigin>* rows_;
    const DupDetector* detector_;
    std::vector<int> madeRows_;
    const std::vector<int>* entryRows_;
};

}  // namespace twinscope
