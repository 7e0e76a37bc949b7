// The split views, their shared scroll bar and the coloured display of a
// selected duplicate.
//
// Rows of the panes are found from line numbers by looking the number up in
// the listing (PlaceLocator), not by dividing it by the line step: the
// division is only right for listings numbered LineStep, 2*LineStep, ... and
// colours the wrong rows for a kept numbering that starts elsewhere or for a
// joined listing whose first file begins indented.

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <limits>

#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Pane.h"
#include "app/gui/SplitLayout.h"
#include "app/gui/Unit1.h"
#include "core/ListingRows.h"
#include "core/MultiFile.h"
#include "core/PlaceLocator.h"
#include "core/Report.h"
#include "engine/Text.h"

using namespace twinscope;

namespace {

const QColor kBlockColour(0, 0, 255);
const QColor kPlainColour(0, 0, 0);

PaneRect RectOf(const QWidget* w) {
    return {w->x(), w->y(), w->width(), w->height()};
}

void SetRect(QWidget* w, const PaneRect& r) {
    w->setGeometry(r.left, r.top, r.width, r.height);
}

// Tells a click on the line that is already selected (which shows it again,
// for instance after the panes were scrolled away from it) from the click
// that selected it (already shown through the change of the selection).
// Watches the presses on the list's viewport, before the list sees them.
class MatchClickWatcher : public QObject {
public:
    explicit MatchClickWatcher(QObject* parent) : QObject(parent) {}
    bool shownByThisPress = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            shownByThisPress = false;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TForm1::ConnectViewHandlers() {
    MatchList->SetToolTipSource([this](int row) { return MatchToolTip(row); });

    auto* watcher = new MatchClickWatcher(DupListBox);
    DupListBox->viewport()->installEventFilter(watcher);
    // The selection, not the current line: a list that gets the focus by the
    // keyboard makes its first line current without selecting it, and that
    // shows nothing.
    connect(DupListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, watcher](const QItemSelection& selected, const QItemSelection&) {
                watcher->shownByThisPress = true;
                if (!selected.isEmpty()) {
                    RunHandler(&TForm1::DupListBoxClick);
                }
            });
    connect(DupListBox, &QAbstractItemView::clicked, this, [this, watcher](const QModelIndex&) {
        if (!watcher->shownByThisPress) {
            RunHandler(&TForm1::DupListBoxClick);
        }
        watcher->shownByThisPress = false;
    });

    // actionTriggered comes with the new position already in sliderPosition()
    // while value() still holds the old one; programmatic setValue (the thumb
    // back to the middle) does not trigger it and so scrolls nothing.
    connect(VScrollBar, &QAbstractSlider::actionTriggered, this,
            [this](int) { VScrollBarScroll(VScrollBar->sliderPosition()); });
}

void TForm1::SplitVertButtonClick() {
    ShowSplit(true, SplitVerticalLayout({RectOf(RE1), RectOf(RE2)}, ClientSize().width(),
                                        DupListBox->y()));
}

void TForm1::SplitHorizButtonClick() {
    ShowSplit(false, SplitHorizontalLayout({RectOf(RE1), RectOf(RE2)}, ClientSize().width(),
                                           SourceRE->height()));
}

void TForm1::ShowSplit(bool vertical, const SplitPanes& panes) {
    State.SplitShown = true;
    State.VerticalSplit = vertical;
    Label1->show();
    SourceRE->hide();
    SetRect(RE1, panes.re1);
    SetRect(RE2, panes.re2);
    // Both panes hold the listing that the single view shows, and nothing
    // else: no colouring, no selection, the first row at the top. Each pane
    // has its own horizontal scroll bar in either split, so that long lines
    // can be read one above the other too.
    for (ListingView* pane : {RE1, RE2}) {
        pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane->SetListing(SourceRE->Listing());
    }
    RE1->show();
    RE2->show();
    Sel1 = {};
    Sel2 = {};
    // The command of the split on view is disabled, the other one enabled.
    SplitVertButton->setEnabled(!vertical);
    ActionSplitVertical->setEnabled(!vertical);
    SplitHorizButton->setEnabled(vertical);
    ActionSplitHorizontal->setEnabled(vertical);
    PlaceScrollBar();
    // The refilled panes lost their colouring; the match line that is still
    // highlighted shows its copies again, as when it was selected.
    DupListBoxClick();
}

void TForm1::PlaceScrollBar() {
    // One position per listing line, the thumb in the middle so that there is
    // room to move both ways; beside the match list and as tall as it.
    const int maximum = SourceLines ? SourceLines->Count() : 0;
    VScrollBar->setRange(0, maximum);
    SetRect(VScrollBar, ScrollBarPlace(VScrollBar->width(), DupListBox->y(), DupListBox->height(),
                                       Label2->x()));
    VScrollBar->show();
    VScrollBar->setValue(maximum / 2);
}

void TForm1::VScrollBarScroll(int newPosition) {
    const int delta = newPosition - VScrollBar->value();
    RE1->ScrollRows(delta);
    RE2->ScrollRows(delta);
}

void TForm1::ApplySplitResizeRule() {
    const ResizedViews views = SplitResizeLayout({RectOf(RE1), RectOf(RE2)}, State.VerticalSplit,
                                                 ClientSize().width(), DupListBox->y());
    SetRect(RE1, views.panes.re1);
    SetRect(RE2, views.panes.re2);
    SourceRE->resize(SourceRE->width(), views.sourceHeight);
}

void TForm1::CloseSplit() {
    LeaveFolderView();
    if (State.SplitShown) {
        State.SplitShown = false;
        RE1->hide();
        RE2->hide();
        State.VerticalSplit = false;
        SourceRE->show();
        VScrollBar->hide();
    }
    Label1->hide();
}

void TForm1::DupListBoxClick() {
    if (!State.SplitShown || !State.Detector) {
        return;
    }
    const QModelIndexList selected = DupListBox->selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.front().row() >= MatchList->Count()) {
        return;
    }
    // "Matched N executable lines starting at X and Y": X and Y are the
    // number fields of the copies' first lines, and the copies end at the
    // fields of the lines N - 1 further on.
    const MatchPair& match = MatchList->Pair(selected.front().row());
    const MatchLineWriter& fields = *MatchList->Writer();
    const std::string x(fields.Field(match.first));
    const std::string y(fields.Field(match.second));
    const std::string ex(fields.Field(match.first + match.length - 1));
    const std::string ey(fields.Field(match.second + match.length - 1));

    VScrollBar->setValue(VScrollBar->maximum() / 2);
    State.MatchFiles.clear();
    ColourBlock(RE1, x, ex, Sel1);
    ColourBlock(RE2, y, ey, Sel2);
    if (!State.MatchFiles.empty()) {
        SetStatusText(State.MatchFiles);
        StatusBar->repaint();
    }
}

void TForm1::ColourBlock(ListingView* pane, const std::string& firstLineNo,
                         const std::string& lastLineNo, PaneSelection& selection) {
    const int top = pane->FirstVisibleRow();
    if (selection.length != 0) {
        pane->ColourRange(selection.start, selection.length, kPlainColour);
    }
    selection = {};

    const PlaceLocator locator(SourceLines ? &*SourceLines : nullptr, &RowOrigins);
    std::optional<int> r0;
    std::optional<int> r1;
    if (const auto first = LineNumberValue(firstLineNo)) {
        r0 = locator.RowOf(*first);
    }
    if (const auto last = LineNumberValue(lastLineNo)) {
        r1 = locator.RowOf(*last);
    }
    if (MultiFile && FileList) {
        // A row that is not found names no file, as a row before the first
        // header would.
        const std::string name(FileListName(&*FileList, r0 ? locator.FileOfRow(*r0) : -1));
        State.MatchFiles = State.MatchFiles.empty() ? name : State.MatchFiles + " & " + name;
    }
    if (!r0 || !r1) {
        // The match list of the same run always names rows of the listing;
        // a number that is not there has nothing to show.
        return;
    }
    const std::optional<int> start = pane->RowStart(*r0);
    const std::optional<int> next = pane->RowStart(*r1 + 1);
    if (!start || !next) {
        return;  // the pane holds another listing (an empty one before any run)
    }
    const int end = *next - 1;
    selection = {*start, std::max(end - *start, 0)};
    pane->ColourRange(selection.start, selection.length, kBlockColour);
    pane->PlaceCaret(selection.start);
    pane->ScrollRows(*r0 - top - 4);
}

QString TForm1::MatchToolTip(int row) const {
    // Numbers padded beyond reading show abbreviated, as in the list.
    QString tip = MatchListModel::DisplayText(MatchList->Line(row));
    if (!SourceLines || RowOrigins.size() != static_cast<std::size_t>(SourceLines->Count())) {
        return tip;
    }
    auto fileName = [this](int file) -> std::string {
        if (MultiFileRun) {
            return std::string(FileListName(FileList ? &*FileList : nullptr, file));
        }
        return State.FileName;
    };
    const MatchLineWriter& fields = *MatchList->Writer();
    const PlaceLocator locator(&*SourceLines, &RowOrigins);
    // "a.c:120–131", or "a.c:120–b.c:3" for a copy that runs into the next file.
    auto place = [&](int firstEntry, int length) -> std::optional<QString> {
        const auto first = LineNumberValue(fields.Field(firstEntry));
        const auto last = LineNumberValue(fields.Field(firstEntry + length - 1));
        if (!first || !last) {
            return std::nullopt;
        }
        const auto r0 = locator.RowOf(*first);
        const auto r1 = locator.RowOf(*last);
        const auto span = r0 && r1 ? locator.PlaceOfRows(*r0, *r1) : std::nullopt;
        if (!span) {
            return std::nullopt;
        }
        QString text = QString::fromLocal8Bit(fileName(span->file)) + ":" +
                       QString::number(span->firstLine) + QChar(0x2013);
        if (span->lastFile != span->file) {
            text += QString::fromLocal8Bit(fileName(span->lastFile)) + ":";
        }
        return text + QString::number(span->lastLine);
    };
    const MatchPair& match = MatchList->Pair(row);
    const auto place1 = place(match.first, match.length);
    const auto place2 = place(match.second, match.length);
    if (place1 && place2) {
        tip += "\n" + *place1 + " " + QChar(0x2194) + " " + *place2;
    }
    return tip;
}
