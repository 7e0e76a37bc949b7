// ListingAccessible: what assistive technology (a screen reader, a test
// driver on the accessibility bus) sees of a ListingView: a read-only,
// multi-line text with Qt's accessible text interface, as a read-only plain
// text edit offers it.
//
// Offsets are those of ListingText's text (every entry followed by a line
// break). Every call reads the rows it needs straight from the shared text:
// nothing copies the whole listing, so a million lines cost what a hundred
// do. Items by boundary:
//   character  a grapheme of a row, or one line break;
//   word       a word, run of blanks or sign of a row (as a double-click
//              selects it), or one line break;
//   line, sentence, paragraph
//              a row with its line break (one entry of the listing);
//   none       the whole text.
// attributes() gives the font and, for coloured characters, the colour
// ("color:rgb(0,0,255);"), over the run of characters that share them.
// Setting the caret or the selection acts as the user's selection does and
// brings the caret into view.
#pragma once

#include <QAccessibleWidget>
#include <algorithm>
#include <climits>
#include <functional>

class QAccessibleEvent;

namespace twinscope {

class ListingView;

class ListingAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ListingAccessible(ListingView* view);

    // Makes queryAccessibleInterface give a ListingAccessible for every
    // ListingView; once per process, later calls do nothing.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // --- Selection and caret ---
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    // --- Text ---
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;

    // --- Geometry and attributes ---
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // text(start, end) would hide the name, description and value.
    using QAccessibleWidget::text;

private:
    ListingView* View() const;
    // An offset as the interface takes it (-2: the caret, -1: the end)
    // within the text; -1 when it is outside.
    qsizetype Resolve(int offset) const;
};

// An offset of the text as the interface and its events carry it (an int).
inline int AccessibleOffset(qsizetype offset) {
    return static_cast<int>(std::min<qsizetype>(offset, INT_MAX));
}

// Whether an event would reach anyone: an assistive tool or the tap. An
// event that is costly to build is built only then.
bool AccessibleEventsHeard();

// Hands an accessibility event to Qt, which passes it on to the assistive
// tools that listen (none: it drops it at once), and to the tap, if any.
void PostAccessibleEvent(QAccessibleEvent& event);

// Sees every event PostAccessibleEvent is given, whether or not a tool
// listens: the offscreen platform of the tests has no accessibility bridge,
// so Qt drops every event there. An empty function removes the tap.
void SetAccessibleEventTap(std::function<void(QAccessibleEvent&)> tap);

}  // namespace twinscope
