/*
 * Draws a listing as read-only rows of equal height in a scroll area and lets its text be
 * selected, copied and coloured. The text itself stays in a shared ListingText, and positions are
 * character offsets into it, so mouse points, selection ends and colour spans all pass through its
 * rows to become columns. The vertical scroll bar counts rows and the horizontal one pixels, and
 * painting derives every place from the two. Rows are laid out on demand and kept near the view,
 * so a change of text, font or colours must drop the layouts it makes stale. Selection changes end
 * in NotifySelection, which tells assistive technology what moved.
 */
#include "app/gui/ListingView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimerEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/gui/ListingAccessible.h"

namespace twinscope {

namespace {

// Space around the text, as a text document leaves it.
constexpr qreal kMargin = 4;
// Tab stops of Qt's text views.
constexpr qreal kTabStop = 80;
// Pace of the scrolling while a selection is dragged beyond the view.
constexpr int kDragScrollMilliseconds = 50;

// Stands in for a null listing, so that listing_ can be dereferenced without a check. Being one
// shared object, it also makes null set twice in a row compare as the same text in SetListing. It
// still has one empty row, so row 0 can be laid out.
const std::shared_ptr<const ListingText>& EmptyListing() {
    static const auto empty = std::make_shared<const ListingText>();
    return empty;
}

}  // namespace

// listing_ must be set before FontChanged runs, since that measures the listing's longest row and
// sets the scroll ranges from its row count.
ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent), listing_(EmptyListing()) {
    ListingAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    FontChanged();
}

// Null shows the empty listing. Selection, colours and scroll position start afresh even when the
// same listing is set again, but listeners then hear of a text change only if the pointer differs;
// otherwise just the loss of colours is told.
void ListingView::SetListing(std::shared_ptr<const ListingText> listing) {
    // Holds the old text alive past the assignment below, both for the comparison and for the
    // update event that quotes it.
    const std::shared_ptr<const ListingText> before = listing_;
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldPosition = position_;
    const bool wasColoured = !spans_.empty();
    listing_ = listing ? std::move(listing) : EmptyListing();
    spans_.clear();
    anchor_ = 0;
    position_ = 0;
    selecting_ = false;
    widestRow_ = 0;
    // The kept layouts are keyed by row number alone, so they must go before RowLayout is asked
    // about the new listing, or row 5 of the old text would pass for row 5 of the new one.
    layouts_.clear();
    NoteRowWidth(RowLayout(listing_->LongestRow()).lineAt(0).naturalTextWidth());
    // Needed even after NoteRowWidth, which leaves the ranges alone when the width is not above
    // zero, as for an empty listing; the row count may have changed all the same.
    UpdateScrollRanges();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (listing_ != before) {
        // Each text is a copy of its listing: built only for a listener.
        if (AccessibleEventsHeard()) {
            QAccessibleTextUpdateEvent event(this, 0, before->Text(), listing_->Text());
            event.setCursorPosition(0);
            PostAccessibleEvent(event);
        }
    } else if (wasColoured) {
        QAccessibleEvent event(this, QAccessible::TextAttributeChanged);
        PostAccessibleEvent(event);
    }
    // Comes last, so that a listener hears of the new text before it hears of a caret or selection
    // in it.
    NotifySelection(oldAnchor, oldPosition);
}

QString ListingView::RowText(int row) const {
    if (row < 0 || row >= RowCount()) {
        return QString();
    }
    return listing_->Row(row).toString();
}

int ListingView::FirstVisibleRow() const {
    return verticalScrollBar()->value();
}

// Gives no value for a row outside the listing, nor for one that starts beyond what an int can
// hold, rather than a truncated offset.
std::optional<int> ListingView::RowStart(int row) const {
    if (row < 0 || row >= RowCount() || listing_->RowStart(row) > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(listing_->RowStart(row));
}

void ListingView::ScrollRows(int delta) {
    QScrollBar* bar = verticalScrollBar();
    // Added as long long, because the bar's value plus a delta near INT_MAX would overflow an int
    // before the clamp could act.
    const long long target = static_cast<long long>(bar->value()) + delta;
    bar->setValue(static_cast<int>(std::clamp<long long>(target, bar->minimum(), bar->maximum())));
}

int ListingView::RowsOnView() const {
    // Rows wholly inside the viewport between the margins, as a plain-text
    // edit counts them for its scroll range.
    const qreal room = viewport()->height() - 2 * kMargin - 1;
    // With a viewport 200 pixels high and rows of 16, room is 191 and 11 rows fit. A viewport with
    // no room gives 0, so callers that step or divide the view into pages raise the result to at
    // least 1.
    return room > 0 ? static_cast<int>(std::floor(room / rowHeight_)) : 0;
}

// Rebuilds spans_ with the new colour laid over the old ones. The list stays sorted by start,
// without overlaps or empty spans, which the binary searches in ColourAt and ColoursOfRow rely on.
// Colouring 4 to 6 blue inside a red span 0 to 10 leaves red 0 to 4, blue 4 to 6 and red 6 to 10.
void ListingView::ColourRange(int start, int length, const QColor& colour) {
    const qsizetype textLength = listing_->Size();
    const qsizetype from = std::clamp<qsizetype>(start, 0, textLength);
    // A negative length counts as 0, and an empty range returns below without an event or a
    // repaint.
    const qsizetype to = std::clamp<qsizetype>(from + std::max(length, 0), from, textLength);
    if (from == to) {
        return;
    }
    std::vector<ColourSpan> next;
    // Room for the new span and for the one extra piece that arises when it splits an old span in
    // two.
    next.reserve(spans_.size() + 2);
    bool placed = false;
    // Puts the new span in once, just before the first piece that lies after it; the flag lets
    // each branch call it without checking.
    const auto place = [&] {
        if (!placed) {
            next.push_back({from, to, colour});
            placed = true;
        }
    };
    for (const ColourSpan& span : spans_) {
        if (span.end <= from) {
            next.push_back(span);
        } else if (span.start >= to) {
            place();
            next.push_back(span);
        } else {
            // An overlapped span keeps only what sticks out on either side; one wholly covered by
            // the new range adds nothing and so disappears.
            if (span.start < from) {
                next.push_back({span.start, from, span.colour});
            }
            if (span.end > to) {
                place();
                next.push_back({to, span.end, span.colour});
            }
        }
    }
    // Covers the case where no old span reaches past the new one, the first colouring included.
    place();
    spans_.clear();
    // Joins touching spans of one colour, so that colouring neighbouring pieces one after another
    // does not make the list grow: 0 to 4 and 4 to 8 in the same red become 0 to 8.
    for (const ColourSpan& span : next) {
        if (!spans_.empty() && spans_.back().end == span.start &&
            spans_.back().colour == span.colour) {
            spans_.back().end = span.end;
        } else {
            spans_.push_back(span);
        }
    }
    // Rows laid out with their old colours are laid out again when painted.
    const int firstRow = listing_->RowOfOffset(from);
    // The end is exclusive, so the last coloured character is at to - 1; to itself may already be
    // the start of the next row, whose layout can stay.
    const int lastRow = listing_->RowOfOffset(to - 1);
    std::erase_if(layouts_, [firstRow, lastRow](const auto& entry) {
        return entry.first >= firstRow && entry.first <= lastRow;
    });
    viewport()->update();
    QAccessibleEvent event(this, QAccessible::TextAttributeChanged);
    PostAccessibleEvent(event);
}

// Finds the last span starting at or before offset and then checks that it reaches that far. With
// spans 0 to 4 and 6 to 10, offset 5 finds the first one, lies past its end and gets an invalid
// colour, meaning none.
QColor ListingView::ColourAt(qsizetype offset) const {
    const auto after = std::upper_bound(
        spans_.begin(), spans_.end(), offset,
        [](qsizetype value, const ColourSpan& span) { return value < span.start; });
    if (after == spans_.begin()) {
        return QColor();
    }
    const ColourSpan& span = *(after - 1);
    return offset < span.end ? span.colour : QColor();
}

void ListingView::PlaceCaret(int offset) {
    SetSelection(offset, offset);
}

// The anchor stays put while position is the moving end, so the anchor may be the larger of the
// two. Both are clamped to the text, and the old pair is saved first because NotifySelection
// compares it with the new one.
void ListingView::SetSelection(qsizetype anchor, qsizetype position) {
    const qsizetype length = listing_->Size();
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldPosition = position_;
    anchor_ = std::clamp<qsizetype>(anchor, 0, length);
    position_ = std::clamp<qsizetype>(position, 0, length);
    viewport()->update();
    NotifySelection(oldAnchor, oldPosition);
}

// Compares the ordered ends, so swapping anchor and position over the same text sends only the
// cursor event. A caret moving with nothing selected before or after sends no selection event,
// while a selection that collapses does send one.
void ListingView::NotifySelection(qsizetype oldAnchor, qsizetype oldPosition) {
    const qsizetype oldStart = std::min(oldAnchor, oldPosition);
    const qsizetype oldEnd = std::max(oldAnchor, oldPosition);
    const bool hadSelection = oldStart != oldEnd;
    if ((hadSelection || HasSelection()) &&
        (oldStart != SelectionStart() || oldEnd != SelectionEnd())) {
        QAccessibleTextSelectionEvent event(this, AccessibleOffset(SelectionStart()),
                                            AccessibleOffset(SelectionEnd()));
        event.setCursorPosition(AccessibleOffset(position_));
        PostAccessibleEvent(event);
    }
    if (oldPosition != position_) {
        QAccessibleTextCursorEvent event(this, AccessibleOffset(position_));
        PostAccessibleEvent(event);
    }
}

QString ListingView::SelectedText() const {
    return listing_->Slice(SelectionStart(), SelectionEnd());
}

void ListingView::copy() const {
    // Without a selection the clipboard keeps what it holds.
    if (HasSelection()) {
        QGuiApplication::clipboard()->setText(SelectedText());
    }
}

void ListingView::selectAll() {
    SetSelection(0, listing_->Size());
}

// --- Layout of rows ---

const QTextLayout& ListingView::RowLayout(int row) const {
    // Looking the row up creates an empty entry, which the next lines fill. The reference handed
    // out lasts until the row's entry is erased, by a new listing, a new font, a colouring of the
    // row or ForgetLayoutsAwayFrom.
    std::unique_ptr<QTextLayout>& kept = layouts_[row];
    if (!kept) {
        kept = LayOutRow(row);
    }
    return *kept;
}

// Makes exactly one unwrapped line, which is why callers can take lineAt(0) for the whole row.
std::unique_ptr<QTextLayout> ListingView::LayOutRow(int row) const {
    auto layout = std::make_unique<QTextLayout>(listing_->Row(row).toString(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kTabStop);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // Colours belong to the layout: as draw-time ranges, Qt paints the second
    // of two touching ranges in the plain text colour.
    layout->setFormats(ColoursOfRow(row));
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // Must match the sample line in FontChanged, or the rows would not have the height that
    // rowHeight_ spaces them by.
    line.setLeadingIncluded(true);
    layout->endLayout();
    return layout;
}

// Both bounds are inclusive and may lie outside the listing.
void ListingView::ForgetLayoutsAwayFrom(int first, int last) const {
    std::erase_if(layouts_, [first, last](const auto& entry) {
        return entry.first < first || entry.first > last;
    });
}

QList<QTextLayout::FormatRange> ListingView::ColoursOfRow(int row) const {
    QList<QTextLayout::FormatRange> formats;
    const qsizetype rowStart = listing_->RowStart(row);
    const qsizetype rowEnd = rowStart + listing_->RowLength(row);
    // Finds the first span that ends after the row's start. Since spans do not overlap, their ends
    // are in order just as their starts are, so searching by end is valid.
    const auto first =
        std::upper_bound(spans_.begin(), spans_.end(), rowStart,
                         [](qsizetype value, const ColourSpan& span) { return value < span.end; });
    for (auto it = first; it != spans_.end() && it->start < rowEnd; ++it) {
        const qsizetype from = std::max(it->start, rowStart);
        const qsizetype to = std::min(it->end, rowEnd);
        // False for an empty row inside a span, which has no characters to colour. Otherwise the
        // range is in columns: for a row starting at 100, a span from 95 to 105 gives start 0 and
        // length 5.
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(from - rowStart);
            range.length = static_cast<int>(to - from);
            range.format.setForeground(it->colour);
            formats.push_back(range);
        }
    }
    return formats;
}

// Holds only the selection, handed over at draw time, so a change of selection needs a repaint but
// no new layouts. The row's line break is left out here; paintEvent fills it.
QList<QTextLayout::FormatRange> ListingView::FormatsOfRow(int row) const {
    QList<QTextLayout::FormatRange> formats;
    const qsizetype rowStart = listing_->RowStart(row);
    const qsizetype rowEnd = rowStart + listing_->RowLength(row);
    const qsizetype selFrom = std::max(std::min(anchor_, position_), rowStart);
    const qsizetype selTo = std::min(std::max(anchor_, position_), rowEnd);
    if (selFrom < selTo) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(selFrom - rowStart);
        range.length = static_cast<int>(selTo - selFrom);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        formats.push_back(range);
    }
    return formats;
}

// In viewport pixels. With row 20 at the top and rows of 16, row 22 starts at 4 + 2 * 16 = 36;
// rows above the view get negative values.
qreal ListingView::RowTop(int row) const {
    return kMargin + (row - FirstVisibleRow()) * rowHeight_;
}

qreal ListingView::TextLeft() const {
    return kMargin - horizontalScrollBar()->value();
}

int ListingView::RowAtY(qreal y) const {
    // floor, not truncation, so that a point just above the margin counts as row -1 from the top
    // and a drag there reaches the row before the first visible one. The clamp comes before the
    // cast because converting a double beyond the integer's range is undefined.
    const qreal rows = std::floor((y - kMargin) / rowHeight_);
    const long long row = FirstVisibleRow() + static_cast<long long>(std::clamp(rows, -1e9, 1e9));
    return static_cast<int>(std::clamp<long long>(row, 0, RowCount() - 1));
}

qsizetype ListingView::OffsetAt(QPointF point) const {
    const int row = RowAtY(point.y());
    const int column = RowLayout(row).lineAt(0).xToCursor(point.x() - TextLeft());
    // The row's length leaves out its line break, so a point right of the text gives the offset
    // just before the break, not the start of the next row.
    return listing_->RowStart(row) + std::clamp<qsizetype>(column, 0, listing_->RowLength(row));
}

// In viewport coordinates, and possibly outside the viewport for a character scrolled away. An
// offset outside the text gives an empty rectangle, and a line break gets the width of a blank, as
// it does when painted selected.
QRectF ListingView::CharacterRect(qsizetype offset) const {
    if (offset < 0 || offset >= listing_->Size()) {
        return QRectF();
    }
    const int row = listing_->RowOfOffset(offset);
    const auto column = static_cast<int>(offset - listing_->RowStart(row));
    // A row far from the view is laid out for this question only, so that
    // the kept layouts stay those of the rows around the view.
    std::unique_ptr<QTextLayout> once;
    // Only looks, unlike RowLayout, which would add an entry. A layout made here is owned by once,
    // declared outside the expression so that it outlives the reference and the line taken from
    // it.
    const auto kept = layouts_.find(row);
    const QTextLayout& layout = kept != layouts_.end() ? *kept->second : *(once = LayOutRow(row));
    const QTextLine line = layout.lineAt(0);
    const qreal left = line.cursorToX(column);
    const qreal right = column < listing_->RowLength(row)
                            ? line.cursorToX(column + 1)
                            : left + QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    return QRectF(TextLeft() + left, RowTop(row), right - left, rowHeight_);
}

// Scrolls by the least that brings the offset into view, and not at all if it is there already.
// With 11 rows on view from row 0, showing row 30 sets the bar to 20, so that rows 20 to 30 are
// seen.
void ListingView::ShowOffset(qsizetype offset) {
    const qsizetype at = std::clamp<qsizetype>(offset, 0, listing_->Size());
    const int row = listing_->RowOfOffset(at);
    const int rows = std::max(RowsOnView(), 1);
    QScrollBar* vertical = verticalScrollBar();
    if (row < FirstVisibleRow()) {
        vertical->setValue(row);
    } else if (row >= FirstVisibleRow() + rows) {
        vertical->setValue(row - rows + 1);
    }
    const auto column = static_cast<int>(at - listing_->RowStart(row));
    // Measured from the start of the text, without the margin, as the horizontal bar's value is;
    // the two compare directly. With room 300, x = 450 scrolls to 150 and puts the place at the
    // right margin.
    const qreal x = RowLayout(row).lineAt(0).cursorToX(column);
    const qreal room = std::max<qreal>(viewport()->width() - 2 * kMargin, 1);
    QScrollBar* horizontal = horizontalScrollBar();
    if (x < horizontal->value()) {
        horizontal->setValue(static_cast<int>(std::floor(x)));
    } else if (x > horizontal->value() + room) {
        horizontal->setValue(static_cast<int>(std::ceil(x - room)));
    }
}

// Both the row height and every kept layout depend on the font, so the measurements start over
// here. The height is set before the scroll ranges, because RowsOnView divides by it; it is at
// least 1 for the same reason.
void ListingView::FontChanged() {
    // The height a text layout gives a line of this font, leading included
    // (whole pixels, unlike the font's own line spacing).
    QTextLayout sample(QStringLiteral("X"), font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    rowHeight_ = std::max<qreal>(1, line.height());
    widestRow_ = 0;
    layouts_.clear();
    // The longest row by characters need not be the widest in pixels, so this is a first estimate
    // that paintEvent raises as wider rows come up.
    NoteRowWidth(RowLayout(listing_->LongestRow()).lineAt(0).naturalTextWidth());
    UpdateScrollRanges();
    viewport()->update();
}

// The width only grows between resets by SetListing and FontChanged, so the horizontal range does
// not shrink when a wide row scrolls out of sight.
void ListingView::NoteRowWidth(qreal width) {
    if (width > widestRow_) {
        widestRow_ = width;
        UpdateScrollRanges();
    }
}

void ListingView::UpdateScrollRanges() {
    const int rows = RowsOnView();
    QScrollBar* vertical = verticalScrollBar();
    // The last value puts the last row at the bottom: 100 rows with 11 on view give 0 to 89, and
    // at 89 rows 89 to 99 show. A listing that fits has nothing to scroll.
    vertical->setRange(0, std::max(0, RowCount() - rows));
    vertical->setSingleStep(1);
    vertical->setPageStep(std::max(1, rows));
    QScrollBar* horizontal = horizontalScrollBar();
    const qreal content = std::ceil(widestRow_ + 2 * kMargin);
    // Clamped while still floating point, so the cast to int below stays in range however wide a
    // row is.
    const qreal range = std::clamp<qreal>(content - viewport()->width(), 0, INT_MAX);
    horizontal->setRange(0, static_cast<int>(range));
    horizontal->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
    horizontal->setPageStep(std::max(1, viewport()->width()));
}

// --- Events ---

bool ListingView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Copy and select-all belong to the view while it has the focus, even
        // where the window binds the same keys.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // firing the shortcut, and keyPressEvent then acts on it.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ListingView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    painter.setPen(palette().color(QPalette::Text));
    const int first = FirstVisibleRow();
    const qreal height = viewport()->height();
    const qsizetype selFrom = std::min(anchor_, position_);
    const qsizetype selTo = std::max(anchor_, position_);
    const qreal left = TextLeft();
    const qreal breakWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    for (int row = first; row < RowCount(); ++row) {
        const qreal top = RowTop(row);
        if (top >= height) {
            break;
        }
        // Skips rows outside the part to be repainted before they cost a layout. The 1 is there
        // because QRect::bottom() is the last pixel inside, not the edge after it.
        if (top + rowHeight_ <= event->rect().top() || top >= event->rect().bottom() + 1) {
            continue;
        }
        const QTextLayout& layout = RowLayout(row);
        const QTextLine line = layout.lineAt(0);
        // May widen the horizontal range in the middle of painting; that drops no layouts, so the
        // references above stay good.
        NoteRowWidth(line.naturalTextWidth());
        layout.draw(&painter, QPointF(left, top - line.y()), FormatsOfRow(row), event->rect());
        // A selected line break shows as a blank after the row's text.
        const qsizetype breakAt = listing_->RowStart(row) + listing_->RowLength(row);
        // The final row has no break. For a row at 10 of length 5 the break is at 15: a selection
        // from 12 to 16 includes it, one from 12 to 15 does not.
        if (row + 1 < RowCount() && selFrom <= breakAt && breakAt < selTo) {
            painter.fillRect(QRectF(left + line.naturalTextWidth(), top, breakWidth, rowHeight_),
                             palette().brush(QPalette::Highlight));
        }
    }
    // Rows a page or two away are kept for scrolling back; others go.
    const int page = std::max(RowsOnView(), 1);
    // After the loop, so that no layout goes while it is being drawn. With 11 rows a page and row
    // 50 on top, rows 28 to 83 are kept.
    ForgetLayoutsAwayFrom(first - 2 * page, first + 3 * page);
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void ListingView::scrollContentsBy(int, int) {
    // The deltas are no use for shifting pixels, as the vertical one counts rows; everything is
    // painted again from the bars' values.
    viewport()->update();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FontChanged();
    }
}

// Navigation keys scroll and leave the caret and selection where they are. Plain Home and End go
// sideways; the start and end of the listing have the platform's document keys.
void ListingView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // Arrows and pages scroll; every other key is left to the window:
        // nothing types into a listing.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Moves at most one step in each direction per call, and none for a point inside, so the speed of
// a drag comes from how often it is called.
void ListingView::ScrollTowards(QPoint point) {
    const QRect inside = viewport()->rect();
    if (point.y() < inside.top()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() > inside.bottom()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (point.x() < inside.left()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.x() > inside.right()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qsizetype at = OffsetAt(event->position());
    // With Shift the old anchor stays and the selection stretches to the click; otherwise both
    // ends land on it, which clears the selection and places the caret.
    SetSelection(event->modifiers() & Qt::ShiftModifier ? anchor_ : at, at);
    selecting_ = true;
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    dragPoint_ = event->position().toPoint();
    // Scrolls before asking for the offset, since OffsetAt reads the scroll bars and would
    // otherwise answer for the rows shown before the step.
    ScrollTowards(dragPoint_);
    SetSelection(anchor_, OffsetAt(dragPoint_));
    // Held still outside the view, the selection goes on growing.
    if (viewport()->rect().contains(dragPoint_)) {
        // The timer is started only when idle: restarting it with each move outside the view would
        // keep putting its next tick off.
        dragScroll_.stop();
    } else if (!dragScroll_.isActive()) {
        dragScroll_.start(kDragScrollMilliseconds, this);
    }
}

void ListingView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != dragScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // SetListing ends a drag without stopping the timer, so a tick can still arrive afterwards; it
    // stops the timer here and leaves the new selection alone.
    if (!selecting_) {
        dragScroll_.stop();
        return;
    }
    // Repeats the last move from the remembered point. At 50 ms a tick, a pointer held still below
    // the view adds about 20 rows a second.
    ScrollTowards(dragPoint_);
    SetSelection(anchor_, OffsetAt(dragPoint_));
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        dragScroll_.stop();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const qsizetype at = OffsetAt(event->position());
    const int row = listing_->RowOfOffset(at);
    const qsizetype rowStart = listing_->RowStart(row);
    const QString text = listing_->Row(row).toString();
    const qsizetype column = at - rowStart;
    // The word (or the run of blanks or the sign) around the click.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(column);
    // A click exactly on a boundary takes the word after it. In "foo bar" column 5 goes back to 4,
    // and column 4 stays, where stepping back would have given 3; the end is 7 for both.
    qsizetype start = words.isAtBoundary() ? column : words.toPreviousBoundary();
    // Stepping back moved the finder, so it returns to the click before looking forward.
    words.setPosition(column);
    qsizetype end = words.toNextBoundary();
    // The finder answers -1 when there is no boundary that way, as in an empty row or at the row's
    // end; the row's own ends serve then.
    start = start < 0 ? 0 : start;
    end = end < 0 ? text.size() : end;
    SetSelection(rowStart + start, rowStart + end);
    // Moving the mouse with the button still down after a double click must not replace the word
    // with a dragged selection.
    selecting_ = false;
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &ListingView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(HasSelection());
    QAction* allAction = menu.addAction(tr("Select &All"), this, &ListingView::selectAll);
    allAction->setShortcut(QKeySequence::SelectAll);
    // Returns once the menu is closed, so the menu and its actions can live on the stack.
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace twinscope
