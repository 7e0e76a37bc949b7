// ListingText: a listing decoded once into the text that the listing views
// show, with the offset of every row. Immutable after it is built, so the
// three views of one listing share one (a std::shared_ptr).
//
// Rows: one per listing entry, in order, and an empty row after the last
// entry's line break, so the text is every entry followed by "\n". Offsets
// are UTF-16 positions in that text; a row's offset counts one character per
// line break before it.
//
// Decoding: UTF-8 when the whole listing is valid UTF-8 (the usual case on
// Linux), else one character per byte (Latin-1), so any bytes show.
// Characters that would look like extra rows or objects (U+2028, U+2029,
// U+FFFC, U+FDD0, U+FDD1) are shown as U+FFFD. A CR or LF inside an entry
// (never from a file; possible in a listing built by code) breaks the row
// there, CR LF once, as a text document would.
//
// Bounds: a leading number padded beyond reading (a listing numbered with
// millions of leading zeros) shows abbreviated (ShownDigits.h), and the rest
// of an entry longer than kMaxRowBytes shows cut at a character boundary at
// or below that length, followed by "…". The text of a pathological listing
// then stays a few megabytes, and painting a row costs a bounded time.
#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

#include "engine/StringList.h"

namespace twinscope {

class ListingText {
public:
    static constexpr qsizetype kMaxRowBytes = 10000;

    // The empty text: one empty row.
    ListingText();
    explicit ListingText(const StringList& listing);

    static std::shared_ptr<const ListingText> Of(const StringList& listing) {
        return std::make_shared<const ListingText>(listing);
    }

    // Rows, the empty one after the last line break included (1 when empty).
    int RowCount() const { return static_cast<int>(starts_.size()); }
    qsizetype RowStart(int row) const { return starts_[static_cast<std::size_t>(row)]; }
    // Characters of the row, its line break not counted.
    qsizetype RowLength(int row) const;
    QStringView Row(int row) const { return QStringView(text_).mid(RowStart(row), RowLength(row)); }
    // Row holding offset (a line break belongs to the row it ends).
    int RowOfOffset(qsizetype offset) const;
    // Row with the most characters (the first of several), for the width of
    // the view.
    int LongestRow() const { return longestRow_; }

    const QString& Text() const { return text_; }

private:
    void SplitRows();

    QString text_;
    std::vector<qsizetype> starts_;
    int longestRow_ = 0;
};

}  // namespace twinscope
