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
// Storage: the shown text is kept as UTF-8, the rows back to back without
// their breaks, with the byte where every row starts; a row becomes a
// QString only when it is asked for (painted, read by assistive technology).
// A listing of plain ASCII thus costs its bytes and four bytes a row, half
// of what the same text as UTF-16 would. Character offsets come from the
// byte offsets less the bytes that a character takes beyond its UTF-16 units,
// counted once per row where that count changes.
//
// Bounds: a leading number padded beyond reading (a listing numbered with
// millions of leading zeros) shows abbreviated (ShownDigits.h), and the rest
// of an entry longer than kMaxRowBytes shows cut at a character boundary at
// or below that length, followed by "…". The text of a pathological listing
// then stays a few megabytes, and painting a row costs a bounded time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <utility>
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
    int RowCount() const { return static_cast<int>(byteStarts_.size()); }
    qsizetype RowStart(int row) const;
    // Characters of the row, its line break not counted.
    qsizetype RowLength(int row) const;
    // The row's text, decoded for the asker: it owns its characters, so a
    // view of it lasts only as long as it does, and one of a temporary (a
    // view of Row(row) kept in a variable) does not compile.
    class RowText {
    public:
        explicit RowText(QString text) : text_(std::move(text)) {}
        const QString& toString() const& { return text_; }
        QString toString() && { return std::move(text_); }
        bool isEmpty() const { return text_.isEmpty(); }
        qsizetype size() const { return text_.size(); }
        operator QStringView() const& { return text_; }
        operator QStringView() && = delete;
        friend bool operator==(QStringView view, const RowText& row) { return view == row.text_; }

    private:
        QString text_;
    };
    RowText Row(int row) const;
    // Row holding offset (a line break belongs to the row it ends).
    int RowOfOffset(qsizetype offset) const;
    // Row with the most characters (the first of several), for the width of
    // the view.
    int LongestRow() const { return longestRow_; }

    // Characters of the whole text.
    qsizetype Size() const { return size_; }
    // The characters from start to end, clamped to the text; the breaks
    // between rows as "\n".
    QString Slice(qsizetype start, qsizetype end) const;
    // The whole text (built for the asker: a copy of the listing).
    QString Text() const { return Slice(0, size_); }

private:
    class Builder;
    // The text as UTF-8; false at the first byte that is not.
    bool BuildUtf8(const StringList& listing);
    void BuildLatin1(const StringList& listing);

    // Bytes of the rows before row that their characters do not take in
    // UTF-16 (0 for a text of ASCII).
    qsizetype ExtraBytesBefore(int row) const;
    qsizetype ByteStart(int row) const;
    qsizetype RowBytesEnd(int row) const;

    // The rows' text in UTF-8, back to back, no breaks.
    QByteArray bytes_;
    // Byte where every row starts, less the multiple of 2^32 that
    // byteWraps_ holds: the rows from which it is one more each.
    std::vector<std::uint32_t> byteStarts_;
    std::vector<int> byteWraps_;
    // (row, ExtraBytesBefore(row)) at the first row and every row where it
    // changes.
    std::vector<std::pair<int, qsizetype>> extraBytes_;
    qsizetype size_ = 0;
    int longestRow_ = 0;
};

}  // namespace twinscope
