// Operations on a listing pane (SourceRE, RE1, RE2), addressed by 0-based row
// and 0-based character offset in the pane's text.
//
// The panes never wrap, so one text block is one row and the vertical scroll
// bar counts rows: its value is the first visible row. Everything here touches
// only the blocks it is given, never the whole document, so that it stays
// quick on a listing of a million lines.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QString>

class QPlainTextEdit;

namespace twinscope {

// Black text on a white ground whatever the desktop theme: the text is
// coloured black and blue, which a dark ground would swallow.
void SetBlackOnWhite(QPlainTextEdit& pane);

// No wrapping, the vertical bar always shown and the horizontal one shown
// always or never.
void SetPaneScrollBars(QPlainTextEdit& pane, bool withHorizontal);

// Replaces the whole text; all earlier colouring goes with it. The caret ends
// at offset 0 with nothing selected and the view at the top.
void FillPane(QPlainTextEdit& pane, const QString& text);

// Both panes with the same listing, remembered with each pane: a pane that
// still holds the listing of its last fill, changed since only by
// ColourRange, just has the colouring taken off (the same end state without
// rebuilding a document of a million rows); otherwise its text is replaced.
// When both need new text, the second pane's document is built on a second
// thread while the first pane is filled. text is asked for only when needed.
void FillListingPanes(QPlainTextEdit& first, QPlainTextEdit& second,
                      const std::function<QString()>& text);
// The listing a pane holds is no longer the current one; the next
// FillListingPanes replaces the text.
void ForgetListing(QPlainTextEdit& pane);

int FirstVisibleRow(const QPlainTextEdit& pane);
// Offset of the first character of row; nullopt when the pane has no such row.
std::optional<int> RowStart(const QPlainTextEdit& pane, int row);

// Scrolls by a signed number of rows relative to the current position
// (positive brings later rows into view), no further than the pane allows.
void ScrollRows(QPlainTextEdit& pane, int delta);

// Sets the text colour of length characters from start (clamped to the text)
// without moving the view.
void ColourRange(QPlainTextEdit& pane, int start, int length, const QColor& colour);

// Collapses the selection to a caret at offset without moving the view (Qt's
// own cursor setter scrolls the caret into sight; the listing views keep
// their place until told to scroll).
void PlaceCaret(QPlainTextEdit& pane, int offset);

}  // namespace twinscope
