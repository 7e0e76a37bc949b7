// The split commands, the panes' layout, the shared scroll bar and the resize
// rule, driven through the real window.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/gui/SplitLayout.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/ViewTestWindow.h"

using twinscope::PaneRect;
using twinscope::SplitPanes;
using namespace twinscope::guitest;

Q_DECLARE_METATYPE(QRect)

namespace {

// The rectangle is relative to the parent widget, so the expected values are client-area pixels
// and not screen positions.
QRect Bounds(const QWidget* w) {
    return w->geometry();
}

// The gap-closing of a side-by-side split one pixel at a time, as a person
// would read it; the layout code takes all steps at once.
SplitPanes CloseGapStepwise(SplitPanes p) {
    // Each turn narrows the gap by two pixels, so an even gap ends at 2 and an odd one at 1. A gap
    // of 2 or less, or an overlap, leaves the panes as they were. RE1 is taken to start at x 0, so
    // its width stands for its right edge.
    while (p.re2.left - p.re1.width > 2) {
        p.re2.left -= 1;
        p.re1.width += 1;
        // RE2 grows by the pixel its left edge moved, which keeps its right edge in place.
        p.re2.width += 1;
    }
    return p;
}

}  // namespace

// Each test builds its own window, so no split state, scroll position or listing carries over
// between tests or data rows. Qt Test runs the private slots, and a slot ending in _data fills the
// table whose columns the slot of the same name reads with QFETCH, so column names and types must
// agree in both.
class SplitViewTest : public QObject {
    Q_OBJECT

private slots:
    // Compares the layout computed at once with the stepwise loop over odd and even gaps, gaps
    // already closed and overlapping panes, such as width 35 with left -5. Both panes start at top
    // 0. The expected value uses neither 1000 nor 300, so here the result may depend only on the
    // starting panes.
    void gapClosingTakesTheSameStepsAtOnce() {
        for (int re1Width = 0; re1Width <= 40; re1Width += 7) {
            for (int re2Left = -5; re2Left <= 120; ++re2Left) {
                const SplitPanes start{{0, 0, re1Width, 50}, {re2Left, 0, 33, 50}};
                QCOMPARE(twinscope::SplitVerticalLayout(start, 1000, 300), CloseGapStepwise(start));
            }
        }
    }

    // The two widths differ in the parity of the starting gap. At 1000 the panes are 246 wide with
    // RE2 at 754, a gap of 508, and 253 steps give width 499, left 501 and gap 2. At 1001 the gap
    // is 509, and 254 steps give width 500, left 501 and gap 1.
    void firstSplitVerticalClosesTheGap_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("re2Left");
        QTest::addColumn<int>("gap");
        QTest::newRow("client 1000") << 1000 << 499 << 501 << 2;
        QTest::newRow("client 1001") << 1001 << 500 << 501 << 1;
    }
    void firstSplitVerticalClosesTheGap() {
        QFETCH(int, clientWidth);
        QFETCH(int, width);
        QFETCH(int, re2Left);
        QFETCH(int, gap);
        ViewTestWindow w(QSize(clientWidth, 600));
        TForm1& f = *w.form;
        // The panes' start places, moved by the anchors only.
        QCOMPARE(Bounds(f.RE1).width(), 246);
        // RE2 starts flush with the right edge, so a wider client widens the gap between the panes
        // and not the panes themselves.
        QCOMPARE(Bounds(f.RE2).left(), clientWidth - 246);
        // Read before the split, because both panes must come out exactly as high as the single
        // view was.
        const int height = f.SourceRE->height();

        f.SplitVertButtonClick();

        QCOMPARE(Bounds(f.RE1), QRect(0, 0, width, height));
        QCOMPARE(Bounds(f.RE2), QRect(re2Left, 0, width, height));
        // RE1 starts at x 0, so its width is also the x just past its right edge.
        QCOMPARE(f.RE2->x() - f.RE1->width(), gap);
        QCOMPARE(f.RE2->x() + f.RE2->width(), clientWidth);
        QCOMPARE(f.RE1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(f.RE2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(f.RE1->font().pixelSize(), 11);
        QCOMPARE(f.RE2->font().pixelSize(), 11);
    }

    // The 271 pixels are halved with one pixel left between the panes: 271 / 2 gives 135, RE2
    // starts at 136, and 136 + 135 ends at 271 again.
    void splitHorizontalHalvesTheListingView() {
        // A client area of the designed height leaves SourceRE 271 high.
        ViewTestWindow w(QSize(1000, 383));
        TForm1& f = *w.form;
        std::vector<std::string> lines = DistinctLines(30);
        // Without an overlong line the horizontal bars would have no range, and the checks for a
        // maximum above 0 and for sideways scrolling would have nothing to show.
        lines[20] += std::string(400, 'w');  // wider than the window
        w.Load(lines);
        QCOMPARE(f.SourceRE->height(), 271);

        f.SplitHorizButtonClick();
        QApplication::processEvents();

        QCOMPARE(Bounds(f.RE1), QRect(0, 0, 1000, 135));
        QCOMPARE(Bounds(f.RE2), QRect(0, 136, 1000, 135));
        // Each pane scrolls sideways on its own; the shared bar stays vertical.
        for (twinscope::ListingView* pane : {f.RE1, f.RE2}) {
            QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QVERIFY(pane->horizontalScrollBar()->isVisible());
            QVERIFY(pane->horizontalScrollBar()->maximum() > 0);
        }
        // Only RE1 is moved to its far right; RE2 staying at 0 shows that sideways scrolling is
        // not shared.
        f.RE1->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(f.RE1->horizontalScrollBar()->value() > 0);
        QCOMPARE(f.RE2->horizontalScrollBar()->value(), 0);
    }

    // Coming from the horizontal split, the panes are halved from the client width instead of
    // having their gap closed. Both widths give 499 with RE2 at 500, since 1001 / 2 rounds down to
    // 500. The first split from the start places gives 501 for RE2 at the same widths.
    void verticalAfterHorizontalLaysOutAfresh_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::newRow("client 1000") << 1000;
        QTest::newRow("client 1001") << 1001;
    }
    void verticalAfterHorizontalLaysOutAfresh() {
        QFETCH(int, clientWidth);
        ViewTestWindow w(QSize(clientWidth, 600));
        TForm1& f = *w.form;
        f.SplitVertButtonClick();
        f.SplitHorizButtonClick();
        // Makes sure that RE2 really lies below RE1 before the next command; otherwise the test
        // would repeat a split of panes already side by side.
        QVERIFY(f.RE2->y() != 0);

        f.SplitVertButtonClick();

        const int half = clientWidth / 2 - 1;
        // The height comes from the match list's top edge, less one pixel, and not from the height
        // the panes had in the horizontal split.
        const int height = f.DupListBox->y() - 1;
        QCOMPARE(Bounds(f.RE1), QRect(0, 0, half, height));
        QCOMPARE(Bounds(f.RE2), QRect(half + 1, 0, half, height));
        QCOMPARE(f.RE1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // At 1001x600 the list top is 488. Side by side that gives width 499 and RE2 at 500; one above
    // the other it gives height 487 / 2 = 243 and RE2 at 244. At 900x501 the list top is 389, so
    // the height is 194 and RE2 starts at 195.
    void resizeRule_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSize>("client");
        QTest::newRow("side by side to 1001") << true << QSize(1001, 600);
        QTest::newRow("side by side to 1200x700") << true << QSize(1200, 700);
        QTest::newRow("one above the other to 1001") << false << QSize(1001, 600);
        QTest::newRow("one above the other to 900x501") << false << QSize(900, 501);
    }
    void resizeRule() {
        QFETCH(bool, vertical);
        QFETCH(QSize, client);
        ViewTestWindow w(QSize(1000, 600));
        TForm1& f = *w.form;
        if (vertical) {
            f.SplitVertButtonClick();
        } else {
            f.SplitHorizButtonClick();
        }
        // Distance from RE1's last pixel row to the client's bottom edge. QRect::bottom() is top +
        // height - 1, but the same offset is in both measurements, so they can be compared. Only
        // the side-by-side branch uses it.
        const int heightBelowListBefore = f.ClientSize().height() - f.RE1->geometry().bottom();

        w.SetClientSize(client);

        const int cw = client.width();
        const int listTop = f.DupListBox->y();
        QCOMPARE(listTop, client.height() - 112);  // the list keeps its bottom distance
        if (vertical) {
            const int h = cw / 2 - 1;
            QCOMPARE(f.RE1->x(), 0);
            QCOMPARE(f.RE1->width(), h);
            QCOMPARE(f.RE2->x(), h + 1);
            QCOMPARE(f.RE2->width(), h);
            // Heights follow the window through the anchors.
            QCOMPARE(client.height() - f.RE1->geometry().bottom(), heightBelowListBefore);
            QCOMPARE(f.RE2->height(), f.RE1->height());
        } else {
            const int h = (listTop - 1) / 2;
            QCOMPARE(Bounds(f.RE1), QRect(0, 0, cw, h));
            QCOMPARE(Bounds(f.RE2), QRect(0, h + 1, cw, h));
        }
        // The single view is resized along with the panes while the split is shown, and also ends
        // one pixel above the list.
        QCOMPARE(f.SourceRE->height(), listTop - 1);
    }

    // Once the split is closed, the resize rule must not run. RE1 keeps its left edge and width
    // although the client grows by 100 pixels, and gains only the 50 pixels of extra height, from
    // 600 to 650.
    void resizeInTheSingleViewLeavesItToTheAnchors() {
        ViewTestWindow w(QSize(1000, 600));
        TForm1& f = *w.form;
        f.SplitVertButtonClick();
        f.CloseSplit();
        const QRect re1 = Bounds(f.RE1);

        w.SetClientSize(QSize(1100, 650));

        // Anchored to the list's top edge, not one pixel above it as the
        // split's rule would make it.
        QCOMPARE(f.SourceRE->height(), f.DupListBox->y());
        QCOMPARE(Bounds(f.RE1), QRect(re1.left(), re1.top(), re1.width(), re1.height() + 50));
    }

    // A split command disables its own button and menu item and leaves the other direction
    // enabled, whichever of the two started it. The command column holds the object name of the
    // widget or action to use.
    void enableDisableTable_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("splitShown");
        QTest::addColumn<bool>("verticalSplit");
        QTest::addColumn<bool>("verticalEnabled");
        QTest::addColumn<bool>("horizontalEnabled");
        QTest::newRow("start") << "" << false << false << true << true;
        QTest::newRow("vertical button") << "SplitVertButton" << true << true << false << true;
        QTest::newRow("vertical menu item")
            << "ActionSplitVertical" << true << true << false << true;
        QTest::newRow("horizontal button") << "SplitHorizButton" << true << false << true << false;
        QTest::newRow("horizontal menu item")
            << "ActionSplitHorizontal" << true << false << true << false;
    }
    void enableDisableTable() {
        QFETCH(QString, command);
        QFETCH(bool, splitShown);
        QFETCH(bool, verticalSplit);
        QFETCH(bool, verticalEnabled);
        QFETCH(bool, horizontalEnabled);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(30));
        // Buttons get a real mouse click and menu items a trigger, so the test covers the
        // connection to the command as well as the command itself. The lookup tries buttons first
        // and then actions.
        if (auto* button = f.findChild<QPushButton*>(command)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* action = f.findChild<QAction*>(command)) {
            action->trigger();
        }

        QCOMPARE(f.State.SplitShown, splitShown);
        QCOMPARE(f.State.VerticalSplit, verticalSplit);
        QCOMPARE(f.SourceRE->isVisible(), !splitShown);
        QCOMPARE(f.RE1->isVisible(), splitShown);
        QCOMPARE(f.RE2->isVisible(), splitShown);
        QCOMPARE(f.VScrollBar->isVisible(), splitShown);
        QCOMPARE(f.Label1->isVisible(), splitShown);
        QCOMPARE(f.SplitVertButton->isEnabled(), verticalEnabled);
        QCOMPARE(f.ActionSplitVertical->isEnabled(), verticalEnabled);
        QCOMPARE(f.SplitHorizButton->isEnabled(), horizontalEnabled);
        QCOMPARE(f.ActionSplitHorizontal->isEnabled(), horizontalEnabled);

        // Closing leaves the commands as they are; the next run enables both.
        f.CloseSplit();
        // Both flags must be cleared, so VerticalSplit does not remember the direction of a split
        // that was closed.
        QVERIFY(!f.State.SplitShown && !f.State.VerticalSplit);
        QVERIFY(f.SourceRE->isVisible());
        QVERIFY(!f.RE1->isVisible() && !f.RE2->isVisible());
        QVERIFY(!f.VScrollBar->isVisible() && !f.Label1->isVisible());
        QCOMPARE(f.SplitVertButton->isEnabled(), verticalEnabled);
        QCOMPARE(f.SplitHorizButton->isEnabled(), horizontalEnabled);
        w.Load(DistinctLines(30));
        QVERIFY(f.SplitVertButton->isEnabled() && f.ActionSplitVertical->isEnabled());
        QVERIFY(f.SplitHorizButton->isEnabled() && f.ActionSplitHorizontal->isEnabled());
        QVERIFY(!f.VScrollBar->isVisible());
    }

    // The panes are first given foreign text, a colour and a selection. The split must replace all
    // of it with the listing and reset caret, selection, colours, top row and the stored pane
    // selections.
    void panesHoldExactlyTheListing() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(25));
        twinscope::StringList other{"left over", "from before"};
        f.RE1->SetListing(twinscope::ListingText::Of(other));
        f.RE1->ColourRange(0, 4, kBlue);
        f.RE2->SetSelection(1, 3);

        f.SplitHorizButtonClick();

        for (const twinscope::ListingView* pane : {f.RE1, f.RE2}) {
            QCOMPARE(pane->toPlainText(), f.SourceRE->toPlainText());
            QCOMPARE(pane->RowCount(), 26);  // and the empty row after
            QCOMPARE(pane->RowText(0), QString("01 v1 = 7;"));
            QCOMPARE(pane->CaretPosition(), 0);
            QVERIFY(!pane->HasSelection());
            QVERIFY(pane->ColourSpans().empty());
            QCOMPARE(TopRow(pane), 0);
        }
        QCOMPARE(f.Sel1, PaneSelection{});
        QCOMPARE(f.Sel2, PaneSelection{});
    }

    // The bar's range follows the number of lines, not of rows: 1000 lines give 0 to 1000 with the
    // thumb in the middle at 500. It is 16 pixels wide, ends 5 pixels left of Label2, and shares
    // the top and height of the match list.
    void scrollBarPlacedBesideTheMatchList() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(1000));

        f.SplitVertButtonClick();

        QScrollBar* bar = f.VScrollBar;
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->value(), 500);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 1);
        QCOMPARE(Bounds(bar),
                 QRect(f.Label2->x() - 16 - 5, f.DupListBox->y(), 16, f.DupListBox->height()));

        // Once placed it keeps its distances from the right and bottom edges.
        const int right = f.ClientSize().width() - bar->x();
        const int bottom = f.ClientSize().height() - bar->y();
        w.SetClientSize(QSize(1100, 640));
        QCOMPARE(f.ClientSize().width() - bar->x(), right);
        QCOMPARE(f.ClientSize().height() - bar->y(), bottom);
    }

    // The bar starts at 500, and each gesture moves both panes by the change in its value. To the
    // top is therefore -500, which takes the panes from 600 and 630 to 100 and 130, not to row 0.
    // The page step is 1, so a page click moves one row like an arrow.
    void scrollBarMovesBothPanesByTheDelta_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("rows");
        QTest::newRow("down arrow") << "arrow down" << 1;
        QTest::newRow("up arrow") << "arrow up" << -1;
        QTest::newRow("page area below") << "page down" << 1;
        QTest::newRow("thumb dragged 500 to 520") << "drag 520" << 20;
        QTest::newRow("thumb dragged 500 to 488") << "drag 488" << -12;
        QTest::newRow("to the top") << "top" << -500;
    }
    void scrollBarMovesBothPanesByTheDelta() {
        QFETCH(QString, gesture);
        QFETCH(int, rows);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(1000));
        f.SplitVertButtonClick();
        // Pending events run first, because setValue cuts a position to the range the bar has at
        // that moment.
        QApplication::processEvents();
        // The panes start apart; the bar keeps their distance.
        f.RE1->verticalScrollBar()->setValue(600);
        f.RE2->verticalScrollBar()->setValue(630);
        QScrollBar* bar = f.VScrollBar;

        if (gesture == "arrow down") {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        } else if (gesture == "arrow up") {
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        } else if (gesture == "page down") {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        } else if (gesture == "top") {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        } else {
            // Skips the five characters of "drag " and reads the target position, so "drag 488"
            // gives 488.
            const int target = gesture.mid(5).toInt();
            // While the slider counts as held down, new positions are treated as a drag by the
            // user and not as a value set by the program.
            bar->setSliderDown(true);
            const int step = target > bar->value() ? 1 : -1;
            // The thumb passes every position up to and including the target; for 488 it runs from
            // 499 down to 488. The panes must add only the change since the last position:
            // counting from 500 each time would add 1 + 2 + ... + 20 = 210 rows instead of 20.
            for (int p = bar->value() + step; p != target + step; p += step) {
                bar->setSliderPosition(p);
            }
            bar->setSliderDown(false);
        }

        QCOMPARE(bar->value(), 500 + rows);
        QCOMPARE(TopRow(f.RE1), 600 + rows);
        QCOMPARE(TopRow(f.RE2), 630 + rows);
    }

    // Setting the value from code is not a user action on the bar, so RE1 stays at 100 and RE2 at
    // 0 although the thumb jumps from 500 to 900.
    void thumbSetByTheProgramScrollsNothing() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(1000));
        f.SplitVertButtonClick();
        QApplication::processEvents();
        f.RE1->verticalScrollBar()->setValue(100);
        f.VScrollBar->setValue(900);
        QCOMPARE(TopRow(f.RE1), 100);
        QCOMPARE(TopRow(f.RE2), 0);
    }

    // A change larger than a pane can follow is cut off at its end. Going to the top moves the bar
    // by -500, and both panes stop at 0, losing the three rows they were apart.
    void scrollingStopsWhereThePaneEnds() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(1000));
        f.SplitVertButtonClick();
        QApplication::processEvents();
        f.RE2->verticalScrollBar()->setValue(3);
        f.VScrollBar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(TopRow(f.RE1), 0);
        QCOMPARE(TopRow(f.RE2), 0);
        // 0 to 1000 on the bar: both panes as far down as they go.
        f.VScrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
        const int last = f.RE1->verticalScrollBar()->maximum();
        // A pane's last top row is below 1000 because the final rows fill the visible area, so the
        // bar can travel further than the panes.
        QVERIFY(last < 1000);
        QCOMPARE(TopRow(f.RE1), last);
        QCOMPARE(TopRow(f.RE2), last);
        // Relative from there: one row back up.
        f.VScrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The bar now stands at 999, but the panes move one row from where they stopped. Using 999
        // as an absolute row would leave them at the end.
        QCOMPARE(TopRow(f.RE1), last - 1);
        QCOMPARE(TopRow(f.RE2), last - 1);
    }

    // With no source lines the split still works: both panes are empty and the bar has the range 0
    // to 0, so an arrow step has nowhere to go. A click on the empty match list must not raise an
    // error either.
    void splitBeforeAnyListingShowsEmptyPanes_data() {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("side by side") << true;
        QTest::newRow("one above the other") << false;
    }
    void splitBeforeAnyListingShowsEmptyPanes() {
        QFETCH(bool, vertical);
        ViewTestWindow w;
        TForm1& f = *w.form;
        QVERIFY(!f.SourceLines);

        if (vertical) {
            f.SplitVertButton->click();
        } else {
            f.SplitHorizButton->click();
        }

        QVERIFY(f.State.SplitShown);
        QVERIFY(f.RE1->isVisible() && f.RE2->isVisible());
        QCOMPARE(f.RE1->toPlainText(), QString());
        QCOMPARE(f.RE2->toPlainText(), QString());
        QVERIFY(f.VScrollBar->isVisible());
        QCOMPARE(f.VScrollBar->maximum(), 0);
        QCOMPARE(f.VScrollBar->value(), 0);
        f.VScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(TopRow(f.RE1), 0);
        f.DupListBoxClick();
        QVERIFY(w.dialogs.errors.empty());
    }

    // The listings differ in length, 40 lines against 60, so the row count of 61 and the bar's
    // range of 60 with the thumb at 30 can only come from the newly loaded file.
    void loadClosesTheSplitAndHidesTheBarUntilTheNext() {
        QTemporaryDir dir;
        const QString path = dir.filePath("sixty.txt");
        {
            // The file object lives only in this block; its destructor closes the file and writes
            // out buffered data before the window reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const std::string& line : DistinctLines(60)) {
                file.write((line + "\r\n").c_str());
            }
        }
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(40));
        f.SplitHorizButtonClick();
        QVERIFY(f.VScrollBar->isVisible());

        // The answer must be queued before the button is clicked, because the file dialog takes it
        // during the click.
        w.dialogs.openAnswers.push_back(path.toStdString());
        f.LoadButtonClick();

        QVERIFY(w.dialogs.errors.empty());
        QVERIFY(!f.State.SplitShown);
        QVERIFY(f.SourceRE->isVisible());
        QVERIFY(!f.RE1->isVisible() && !f.RE2->isVisible());
        QVERIFY(!f.Label1->isVisible());
        QVERIFY(!f.VScrollBar->isVisible());
        QCOMPARE(f.SourceRE->RowCount(), 61);
        QVERIFY(f.SplitVertButton->isEnabled() && f.SplitHorizButton->isEnabled());
        // The bar comes back only with the next split, and its range is then taken from the new
        // listing.
        f.SplitVertButtonClick();
        QVERIFY(f.VScrollBar->isVisible());
        QCOMPARE(f.VScrollBar->maximum(), 60);
        QCOMPARE(f.VScrollBar->value(), 30);
        QCOMPARE(f.RE1->RowCount(), 61);
    }
};

TWINSCOPE_GUI_TEST(SplitViewTest);
#include "SplitViewTest.moc"
