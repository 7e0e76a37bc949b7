// ListingView: the read-only view of a listing (SourceRE, RE1, RE2).
//
// It paints only the rows on view, straight from a shared ListingText, so
// showing a listing costs next to nothing per line: no text document is
// built. Rows never wrap; one row is one listing entry, and the vertical
// scroll bar's value is the first visible row. Its range ends where the last row (the
// empty one after the final line break) just fits on view.
//
// Addresses are 0-based rows and 0-based character offsets in the text of
// ListingText (every entry followed by a line break).
//
// The user can select with the mouse (drag, shift-click, double-click for a
// word), select all and copy (keys and context menu), and scroll; nothing
// changes the text. The program colours stretches of text (ColourRange),
// which neither selects nor scrolls.
//
// Assistive technology reads it through ListingAccessible, which every view
// installs; the view tells it when the text, the caret or the selection
// changes and when colours change.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/gui/ListingText.h"

namespace twinscope {

class ListingView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // A stretch of text with an explicit colour, [start, end).
    struct ColourSpan {
        qsizetype start = 0;
        qsizetype end = 0;
        QColor colour;
        bool operator==(const ColourSpan&) const = default;
    };

    explicit ListingView(QWidget* parent = nullptr);

    // --- Content ---
    // Shows the listing (nullptr: nothing); colouring and selection go, the
    // view returns to the first row and column.
    void SetListing(std::shared_ptr<const ListingText> listing);
    const std::shared_ptr<const ListingText>& Listing() const { return listing_; }
    // Rows, the empty one after the last line break included (1 when empty).
    int RowCount() const { return listing_->RowCount(); }
    // Text of row; "" for a row that does not exist.
    QString RowText(int row) const;
    QString toPlainText() const { return listing_->Text(); }

    // --- Rows ---
    int FirstVisibleRow() const;
    // Offset of the first character of row; nullopt when there is no such row
    // or its offset does not fit an int.
    std::optional<int> RowStart(int row) const;
    // Scrolls by a signed number of rows (positive brings later rows into
    // view), no further than the scroll bar's range.
    void ScrollRows(int delta);
    // Whole rows that fit on view.
    int RowsOnView() const;
    // Height of a row in pixels.
    qreal RowHeight() const { return rowHeight_; }

    // --- Colouring ---
    // Sets the text colour of length characters from start, clamped to the
    // text, over whatever colour they had.
    void ColourRange(int start, int length, const QColor& colour);
    // Sorted, not overlapping, neighbours of one colour merged.
    const std::vector<ColourSpan>& ColourSpans() const { return spans_; }
    // The explicit colour at offset; an invalid QColor where none was set.
    QColor ColourAt(qsizetype offset) const;

    // --- Selection ---
    // Collapses the selection to a caret at offset, without scrolling.
    void PlaceCaret(int offset);
    int CaretPosition() const { return static_cast<int>(position_); }
    bool HasSelection() const { return anchor_ != position_; }
    // From anchor to position (either order), clamped to the text.
    void SetSelection(qsizetype anchor, qsizetype position);
    qsizetype SelectionStart() const { return std::min(anchor_, position_); }
    qsizetype SelectionEnd() const { return std::max(anchor_, position_); }
    QString SelectedText() const;

    // --- Geometry ---
    // The box of the character at offset in viewport coordinates (a line
    // break: a blank after the row's text), on view or not; empty outside
    // the text.
    QRectF CharacterRect(qsizetype offset) const;
    // The offset nearest to a point of the viewport: the row under it (the
    // first or last one beyond them), the nearest character boundary there.
    qsizetype OffsetAt(QPointF viewportPoint) const;
    // Scrolls as little as it takes to bring the character at offset on view.
    void ShowOffset(qsizetype offset);

public slots:
    // Shows nothing (the empty listing).
    void clear() { SetListing(nullptr); }
    void copy() const;
    void selectAll();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // One row laid out on a single line, kept while the row is on view or
    // near it (a cut row of ten thousand characters takes milliseconds).
    const QTextLayout& RowLayout(int row) const;
    std::unique_ptr<QTextLayout> LayOutRow(int row) const;
    void ForgetLayoutsAwayFrom(int first, int last) const;
    // The colours of a row, set on its layout.
    QList<QTextLayout::FormatRange> ColoursOfRow(int row) const;
    // The selection of a row, drawn over its layout.
    QList<QTextLayout::FormatRange> FormatsOfRow(int row) const;
    // Row under a y of the viewport, clamped to the rows there are.
    int RowAtY(qreal y) const;
    qreal RowTop(int row) const;
    qreal TextLeft() const;
    void FontChanged();
    // Widens the horizontal range when a row turns out wider than measured.
    void NoteRowWidth(qreal width);
    void UpdateScrollRanges();
    void ScrollTowards(QPoint viewportPoint);
    // Tells assistive technology what moved since the caret was at
    // oldPosition with the selection anchored at oldAnchor.
    void NotifySelection(qsizetype oldAnchor, qsizetype oldPosition);

    std::shared_ptr<const ListingText> listing_;
    std::vector<ColourSpan> spans_;
    qsizetype anchor_ = 0;
    qsizetype position_ = 0;
    bool selecting_ = false;
    QPoint dragPoint_;
    QBasicTimer dragScroll_;
    qreal rowHeight_ = 1;
    qreal widestRow_ = 0;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
};

}  // namespace twinscope
