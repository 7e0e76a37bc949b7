/*
 * Lets Qt's accessibility layer read a ListingView and move its caret and selection. The factory
 * builds one ListingAccessible for a view; each query then goes to the view or its ListingText, so
 * the object keeps no copy of the text that could go stale. Text queries take an int offset
 * through Resolve, widen it to an item with ItemAt and return it through Answer, which cuts the
 * string and reports its bounds. Events go the other way, through PostAccessibleEvent to Qt and to
 * a tap shared by the whole process. Install has to run before Qt is first asked for a view's
 * interface.
 */
#include "app/gui/ListingAccessible.h"

#include <QFontInfo>
#include <QTextBoundaryFinder>
#include <cmath>

#include "app/gui/ListingView.h"

namespace twinscope {

namespace {

// A function-local static is built at first use, so the tap can be set or tested at any time,
// whatever order other statics are initialised in.
std::function<void(QAccessibleEvent&)>& Tap() {
    static std::function<void(QAccessibleEvent&)> tap;
    return tap;
}

// Qt calls a factory with the class names of an object, from its own class up through its bases.
// Null for any other name leaves the object to the other factories.
QAccessibleInterface* CreateForListingView(const QString& className, QObject* object) {
    if (className != QLatin1String(ListingView::staticMetaObject.className())) {
        return nullptr;
    }
    auto* view = qobject_cast<ListingView*>(object);
    return view ? new ListingAccessible(view) : nullptr;
}

// A half-open range of text offsets: end is one past the last character, and start == end is an
// empty item.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The row holding offset with its line break (the last row has none).
Span RowSpan(const ListingText& text, qsizetype offset) {
    // With rows "ab" and "c", offset 2 is the line break of row 0, and the answer is 0 to 3. Since
    // the break belongs to the row before it, the spans of successive rows meet without gaps.
    const int row = text.RowOfOffset(offset);
    const qsizetype start = text.RowStart(row);
    const qsizetype length = text.RowLength(row);
    return {start, row + 1 < text.RowCount() ? start + length + 1 : start + length};
}

// The item of a row's text around column by the finder's boundaries: the
// boundary at or before it up to the next one.
Span ItemInRow(QStringView row, qsizetype column, QTextBoundaryFinder::BoundaryType type) {
    QTextBoundaryFinder finder(type, row);
    finder.setPosition(column);
    // For words in "int x", column 1 is inside a word: the boundary before it is 0 and the one
    // after it is 3. Column 3 is itself a boundary, so the item there is the blank, 3 to 4.
    const qsizetype start = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    finder.setPosition(column);
    const qsizetype end = finder.toNextBoundary();
    // The finder returns -1 when it has no boundary in that direction; the row's own ends stand in
    // for it.
    return {std::max<qsizetype>(start, 0), end < 0 ? row.size() : end};
}

// The item of the kind that holds offset, 0 <= offset <= the text's length;
// at the end of the text: the empty item there (the last row, which is empty,
// for lines).
Span ItemAt(const ListingText& listing, qsizetype offset, QAccessible::TextBoundaryType type) {
    const qsizetype size = listing.Size();
    switch (type) {
        case QAccessible::NoBoundary:
            return {0, size};
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
            return RowSpan(listing, offset);
        case QAccessible::CharBoundary:
        case QAccessible::WordBoundary:
            break;
    }
    // Past the last character there is no row text to search, so characters and words stop here.
    // Lines were answered above by RowSpan.
    if (offset >= size) {
        return {size, size};
    }
    const int row = listing.RowOfOffset(offset);
    const qsizetype rowStart = listing.RowStart(row);
    const qsizetype column = offset - rowStart;
    // A row's text does not contain its line break, so the finder could never report it; the
    // column just past the text stands for it.
    if (column >= listing.RowLength(row)) {
        return {offset, offset + 1};  // the line break
    }
    // The finder works on a view of the characters, so this string has to live until ItemInRow
    // returns.
    const QString text = listing.Row(row).toString();
    const Span item = ItemInRow(text, column,
                                type == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
                                                                  : QTextBoundaryFinder::Word);
    return {rowStart + item.start, rowStart + item.end};
}

// The reported offsets are capped to what an int holds, while the text is cut by the full span.
QString Answer(const ListingText& listing, Span span, int* startOffset, int* endOffset) {
    *startOffset = AccessibleOffset(span.start);
    *endOffset = AccessibleOffset(span.end);
    return listing.Slice(span.start, span.end);
}

QString NoAnswer(int* startOffset, int* endOffset) {
    *startOffset = -1;
    *endOffset = -1;
    return QString();
}

// Font attributes in the notation of the accessibility bridges.
QString FontAttributes(const QFont& font) {
    QString family = font.family();
    // The backslash has to come first: later replacements insert backslashes of their own, which
    // would otherwise be escaped again. A family "A:B" becomes "A\:B".
    for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'}) {
        family.replace(special, QString(u'\\') + special);
    }
    QString text;
    if (!family.isEmpty()) {
        text += QStringLiteral("font-family:\"%1\";").arg(family);
    }
    // The view's font is sized in pixels; QFontInfo knows its points.
    const qreal points = QFontInfo(font).pointSizeF();
    if (points > 0) {
        text += QStringLiteral("font-size:%1pt;").arg(std::lround(points));
    }
    text += QStringLiteral("font-weight:%1;").arg(font.bold() ? u"bold" : u"normal");
    text += QStringLiteral("font-style:%1;").arg(font.italic() ? u"italic" : u"normal");
    return text;
}

}  // namespace

ListingAccessible::ListingAccessible(ListingView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void ListingAccessible::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(CreateForListingView);
        return true;
    }();
    (void)installed;
}

ListingView* ListingAccessible::View() const {
    // The cast holds because the constructor accepts nothing but a ListingView.
    return static_cast<ListingView*>(widget());
}

void* ListingAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // The text interface is a second base class, so the pointer has to be converted to it
        // before it becomes void*; a plain this would be read at the wrong address.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ListingAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // The role given in the constructor is that of editable text, so this flag is what tells a
    // tool that the text cannot be changed.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

qsizetype ListingAccessible::Resolve(int offset) const {
    const qsizetype size = View()->Listing()->Size();
    if (offset == -2) {
        return View()->CaretPosition();
    }
    if (offset == -1) {
        return size;
    }
    // The offset just past the last character is valid, since the caret can stand there. Other
    // negative values and anything beyond size give -1, which callers take as no answer.
    return offset >= 0 && offset <= size ? offset : -1;
}

// --- Selection and caret ---

void ListingAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && View()->HasSelection()) {
        *startOffset = AccessibleOffset(View()->SelectionStart());
        *endOffset = AccessibleOffset(View()->SelectionEnd());
    }
}

int ListingAccessible::selectionCount() const {
    return View()->HasSelection() ? 1 : 0;
}

void ListingAccessible::addSelection(int startOffset, int endOffset) {
    // There is one selection at most, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void ListingAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        View()->PlaceCaret(View()->CaretPosition());
    }
}

void ListingAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) {
        return;
    }
    View()->SetSelection(startOffset, endOffset);
    // The caret is read back from the view, which decides where it ends up, instead of being taken
    // from endOffset.
    View()->ShowOffset(View()->CaretPosition());
}

int ListingAccessible::cursorPosition() const {
    return View()->CaretPosition();
}

void ListingAccessible::setCursorPosition(int position) {
    View()->PlaceCaret(position);
    View()->ShowOffset(View()->CaretPosition());
}

// --- Text ---

QString ListingAccessible::text(int startOffset, int endOffset) const {
    const ListingText& listing = *View()->Listing();
    const qsizetype size = listing.Size();
    // Only an end of -1 means the end of the text; other values are clamped. Start is then limited
    // by end, so a reversed range such as 5 to 3 gives an empty string.
    const qsizetype end = endOffset == -1 ? size : std::clamp<qsizetype>(endOffset, 0, size);
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, end);
    return listing.Slice(start, end);
}

QString ListingAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
    const qsizetype at = Resolve(offset);
    if (at < 0) {
        return NoAnswer(startOffset, endOffset);
    }
    const ListingText& listing = *View()->Listing();
    return Answer(listing, ItemAt(listing, at, boundaryType), startOffset, endOffset);
}

QString ListingAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    const qsizetype at = Resolve(offset);
    if (at < 0) {
        return NoAnswer(startOffset, endOffset);
    }
    const ListingText& listing = *View()->Listing();
    const Span item = ItemAt(listing, at, boundaryType);
    if (item.start == 0) {
        return Answer(listing, {0, 0}, startOffset, endOffset);
    }
    // Items follow one another without gaps, so the character before this item is the last of the
    // previous one. In "int x", the word at 4 starts at 4, and offset 3 gives the blank, 3 to 4.
    return Answer(listing, ItemAt(listing, item.start - 1, boundaryType), startOffset, endOffset);
}

QString ListingAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    const qsizetype at = Resolve(offset);
    if (at < 0) {
        return NoAnswer(startOffset, endOffset);
    }
    const ListingText& listing = *View()->Listing();
    const qsizetype size = listing.Size();
    const Span item = ItemAt(listing, at, boundaryType);
    // Nothing follows the last item, so the answer is the empty range at the end. With no boundary
    // type the item is the whole text, and this is always the case.
    if (item.end >= size) {
        return Answer(listing, {size, size}, startOffset, endOffset);
    }
    return Answer(listing, ItemAt(listing, item.end, boundaryType), startOffset, endOffset);
}

int ListingAccessible::characterCount() const {
    return AccessibleOffset(View()->Listing()->Size());
}

// --- Geometry and attributes ---

QRect ListingAccessible::characterRect(int offset) const {
    const qsizetype at = Resolve(offset);
    const QRectF box = at < 0 ? QRectF() : View()->CharacterRect(at);
    if (box.isEmpty()) {
        return QRect();
    }
    // Rounds outwards, so the whole character is covered, before moving from viewport to screen
    // coordinates.
    const QRect inViewport = box.toAlignedRect();
    return QRect(View()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

int ListingAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint inViewport = View()->viewport()->mapFromGlobal(point);
    // A point over the scroll bars or outside the view hits no character, so it is not matched to
    // a nearby one.
    if (!View()->viewport()->rect().contains(inViewport)) {
        return -1;
    }
    return AccessibleOffset(View()->OffsetAt(inViewport));
}

void ListingAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The end first, so that the start stays on view when both do not fit.
    View()->ShowOffset(std::max(endIndex, 0));
    View()->ShowOffset(std::max(startIndex, 0));
}

QString ListingAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const qsizetype size = View()->Listing()->Size();
    qsizetype at = Resolve(offset);
    // Tools ask at the caret, which may stand at the end.
    if (at == size && size > 0) {
        // An empty text is left at 0 and gets the font over the empty run 0 to 0.
        at = size - 1;
    }
    if (at < 0) {
        return NoAnswer(startOffset, endOffset);
    }
    // Characters differ only in their colour: the run is the coloured span
    // around the offset, or the gap between two spans.
    const std::vector<ListingView::ColourSpan>& spans = View()->ColourSpans();
    // Finds the first span that starts after the offset, so only the span before it can hold the
    // offset. This needs spans sorted by start and not overlapping. With spans 0 to 3 and 10 to
    // 14, offset 2 falls in the first, while offset 5 is past its end and gives the gap 3 to 10.
    const auto after = std::upper_bound(
        spans.begin(), spans.end(), at,
        [](qsizetype value, const ListingView::ColourSpan& span) { return value < span.start; });
    QString text = FontAttributes(View()->font());
    Span run{0, size};
    if (after != spans.begin() && at < (after - 1)->end) {
        const ListingView::ColourSpan& span = *(after - 1);
        run = {span.start, span.end};
        text += QStringLiteral("color:rgb(%1,%2,%3);")
                    .arg(span.colour.red())
                    .arg(span.colour.green())
                    .arg(span.colour.blue());
    } else {
        // Before the first span the gap begins at 0, and after the last it runs to the end of the
        // text.
        run.start = after != spans.begin() ? (after - 1)->end : 0;
        run.end = after != spans.end() ? after->start : size;
    }
    *startOffset = AccessibleOffset(run.start);
    *endOffset = AccessibleOffset(run.end);
    return text;
}

// --- Events ---

bool AccessibleEventsHeard() {
    // An installed tap counts as a listener, so costly events are built for it even when Qt
    // reports no active tool.
    return Tap() || QAccessible::isActive();
}

void PostAccessibleEvent(QAccessibleEvent& event) {
    // The tap runs first and synchronously, on the same event object that Qt is given next.
    if (Tap()) {
        Tap()(event);
    }
    QAccessible::updateAccessibility(&event);
}

void SetAccessibleEventTap(std::function<void(QAccessibleEvent&)> tap) {
    Tap() = std::move(tap);
}

}  // namespace twinscope
