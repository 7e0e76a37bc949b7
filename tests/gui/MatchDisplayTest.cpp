// The display of a selected duplicate in the split panes: which characters
// turn blue, which turn black again, where each pane scrolls to, and which
// file names the status bar shows.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/MultiFile.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/ViewTestWindow.h"

using namespace twinscope::guitest;

namespace {

const std::string kMatchA = "Matched 5 executable lines starting at 0012 and 0040";
// The number width belongs to the text: a 1000-line listing is numbered with four digits, so a
// listing of another length would need these strings padded differently to be found by MatchRow.
const std::string kMatchB = "Matched 7 executable lines starting at 0100 and 0700";

// 1000 distinct lines but for two duplicated blocks: lines 12-16 again at
// 40-44, lines 100-106 again at 700-706 (line numbers, 1-based).
std::vector<std::string> TwoMatchListing() {
    std::vector<std::string> lines = DistinctLines(1000);
    // CopyBlock takes 0-based rows, source first, then target and length: rows 11-15 are written
    // over rows 39-43, which the match text calls 0012 and 0040.
    CopyBlock(lines, 11, 39, 5);
    CopyBlock(lines, 99, 699, 7);
    return lines;
}

// What a selection leaves behind, to compare two selections.
struct Picture {
    QList<int> blue1;
    QList<int> blue2;
    int top1 = 0;
    int top2 = 0;
    PaneSelection sel1;
    PaneSelection sel2;
    // Compares all six members, so one QCOMPARE of two pictures covers colours, scroll positions
    // and stored selections of both panes.
    bool operator==(const Picture&) const = default;
};

Picture PictureOf(const TForm1& f) {
    return {RowsColoured(f.RE1, kBlue),
            RowsColoured(f.RE2, kBlue),
            TopRow(f.RE1),
            TopRow(f.RE2),
            f.Sel1,
            f.Sel2};
}

// Selects through a real mouse click, unlike w.Select. The line is scrolled into view first
// because visualRect answers in viewport coordinates, and a click at the centre of a line outside
// the viewport would miss it.
void ClickMatchLine(TForm1& f, int row) {
    const QModelIndex index = f.DupListBox->model()->index(row, 0);
    f.DupListBox->scrollTo(index);
    QTest::mouseClick(f.DupListBox->viewport(), Qt::LeftButton, {},
                      f.DupListBox->visualRect(index).center());
    QApplication::processEvents();
}

// Written without the Text flag, so the bytes are exactly the line plus CR LF on every platform.
// QVERIFY returns from this helper only: when the open fails the failure is recorded, but the
// calling test carries on.
void WriteFile(const QString& path, const std::vector<std::string>& lines) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const std::string& line : lines) {
        file.write(line.c_str());
        file.write("\r\n");
    }
}

// The prefix keeps lines of two files apart that are both built from DistinctLines, so that only
// the block copied on purpose can match.
std::vector<std::string> Prefixed(const std::string& prefix, int count) {
    std::vector<std::string> lines = DistinctLines(count);
    for (std::string& line : lines) {
        line = prefix + line;
    }
    return lines;
}

}  // namespace

// Qt Test runs the private slots, and a slot ending in _data feeds its rows to the slot of the
// same name. Each test builds its own ViewTestWindow, so no form state passes from one test to the
// next.
class MatchDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void selectionColoursAndScrollsBothPanes_data() {
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("secondLine");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("top1");
        QTest::addColumn<int>("top2");  // -1: as far down as the pane goes
        QTest::newRow("rows 11 and 39") << 12 << 40 << 5 << 7 << 35;
        QTest::newRow("a block on the second row") << 2 << 300 << 6 << 0 << 295;
        QTest::newRow("a block on the first row") << 1 << 500 << 5 << 0 << 495;
        // The copy starts at row 995, so the wanted top would be 991, further than the pane can
        // scroll. That maximum depends on the pane's height, hence -1 instead of a fixed number.
        QTest::newRow("a copy ending on the last line") << 100 << 996 << 5 << 95 << -1;
    }
    void selectionColoursAndScrollsBothPanes() {
        QFETCH(int, firstLine);
        QFETCH(int, secondLine);
        QFETCH(int, length);
        QFETCH(int, top1);
        QFETCH(int, top2);
        std::vector<std::string> lines = DistinctLines(1000);
        CopyBlock(lines, firstLine - 1, secondLine - 1, length);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        f.SplitVertButtonClick();
        QApplication::processEvents();
        const std::string status = f.StatusText();
        // Any value but the middle will do: the check for 500 below then proves that the selection
        // itself put the bar back.
        f.VScrollBar->setValue(123);
        char match[80];
        // %04d has to give the same padding as the numbering of the 1000-line listing, otherwise
        // the text is not found and row comes back negative.
        std::snprintf(match, sizeof match, "Matched %d executable lines starting at %04d and %04d",
                      length, firstLine, secondLine);
        const int row = w.MatchRow(match);
        QVERIFY2(row >= 0, match);

        w.Select(row);

        const int r0 = firstLine - 1;
        const int s0 = secondLine - 1;
        bool whole = false;
        QCOMPARE(RowsColoured(f.RE1, kBlue, &whole), RowRange(r0, r0 + length - 1));
        QVERIFY(whole);
        QCOMPARE(RowsColoured(f.RE2, kBlue, &whole), RowRange(s0, s0 + length - 1));
        QVERIFY(whole);
        // From the first character of the first line to the end of the last
        // line, the line break after it left out.
        const int start = RowStartOf(f.RE1, r0);
        // The end is taken as the start of the row after the block, less one for the line break.
        // For the copy that ends on the last line this asks for row 995 + 5 = 1000, one past the
        // last listing row.
        QCOMPARE(f.Sel1, (PaneSelection{start, RowStartOf(f.RE1, r0 + length) - 1 - start}));
        const int start2 = RowStartOf(f.RE2, s0);
        QCOMPARE(f.Sel2, (PaneSelection{start2, RowStartOf(f.RE2, s0 + length) - 1 - start2}));
        // The block is marked by text colour alone: the caret goes to its start, but no real text
        // selection may remain in either pane.
        QCOMPARE(f.RE1->CaretPosition(), start);
        QVERIFY(!f.RE1->HasSelection());
        QVERIFY(!f.RE2->HasSelection());

        QCOMPARE(TopRow(f.RE1), top1);
        QCOMPARE(TopRow(f.RE2), top2 >= 0 ? top2 : f.RE2->verticalScrollBar()->maximum());
        // Makes sure this case really meets the limit: with a maximum of 991 or more, the
        // comparison above would not show that the scroll position was cut short.
        if (top2 < 0) {
            QVERIFY(f.RE2->verticalScrollBar()->maximum() < s0 - 4);
        }
        QCOMPARE(f.VScrollBar->value(), 500);
        // A single-file listing names no files; the run's summary stays.
        QCOMPARE(f.State.MatchFiles, std::string());
        QCOMPARE(f.StatusText(), status);
    }

    void nextSelectionRestoresThePreviousBlock() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitHorizButtonClick();
        w.Select(w.MatchRow(kMatchA));

        w.Select(w.MatchRow(kMatchB));

        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(99, 105));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(699, 705));
        // The old block must carry black as a set colour, not merely lack blue;
        // splitSwitchShowsTheSelectedMatchAgain expects the opposite after a refill.
        QVERIFY(RowsExplicitlyBlack(f.RE1, RowRange(11, 15)));
        QVERIFY(RowsExplicitlyBlack(f.RE2, RowRange(39, 43)));
        QCOMPARE(TopRow(f.RE1), 95);
        QCOMPARE(TopRow(f.RE2), 695);
    }

    // Clicking the line that is already current changes neither the current index nor the
    // selection, so the display has to react to the click itself. The other row calls the handler
    // directly.
    void sameSelectionTwiceGivesTheSamePicture_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("handler again") << false;
        QTest::newRow("click on the current line") << true;
    }
    void sameSelectionTwiceGivesTheSamePicture() {
        QFETCH(bool, byMouse);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        const int row = w.MatchRow(kMatchA);
        ClickMatchLine(f, row);
        const Picture first = PictureOf(f);
        QCOMPARE(first.top1, 7);
        QCOMPARE(first.top2, 35);
        // Move away with the shared bar; the second selection brings them back.
        f.VScrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        f.VScrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
        // The bar stood at its middle, 500, and went to its end, 1000. The panes move by the same
        // distance, so the top row goes from 7 to 7 + 500 = 507.
        QCOMPARE(TopRow(f.RE1), 507);

        if (byMouse) {
            ClickMatchLine(f, row);
        } else {
            f.DupListBoxClick();
        }

        QCOMPARE(PictureOf(f), first);
        QCOMPARE(f.VScrollBar->value(), 500);
    }

    void keyboardMovesShowTheNewLine() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        ClickMatchLine(f, w.MatchRow(kMatchA));
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(11, 15));

        f.DupListBox->setFocus();
        // Relies on match A standing directly above match B in the list, so that one step down
        // reaches B.
        QTest::keyClick(f.DupListBox, Qt::Key_Down);
        QApplication::processEvents();

        QCOMPARE(f.DupListBox->currentIndex().row(), w.MatchRow(kMatchB));
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(99, 105));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(699, 705));
    }

    // Tabbing into the list gives it a current line without selecting one;
    // nothing is shown until the user picks a line.
    void focusAloneShowsNothing() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        f.activateWindow();
        // Keyboard focus only arrives in an active window. The button takes the focus first, so
        // that the list then gains it anew, with the Tab reason.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.LoadButton->setFocus();

        f.DupListBox->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();

        QVERIFY(f.DupListBox->hasFocus());
        QCOMPARE(RowsColoured(f.RE1, kBlue), QList<int>());
        QCOMPARE(RowsColoured(f.RE2, kBlue), QList<int>());
        QCOMPARE(f.Sel1, PaneSelection{});

        // The first key press then shows the line it selects.
        QTest::keyClick(f.DupListBox, Qt::Key_Down);
        QApplication::processEvents();
        // Which line the first key press selects is left open. The test takes the row that became
        // current, requires it to be selected and expects the block belonging to that line.
        const int selected = f.DupListBox->currentIndex().row();
        QVERIFY(f.DupListBox->selectionModel()->isRowSelected(selected, QModelIndex()));
        QCOMPARE(RowsColoured(f.RE1, kBlue),
                 selected == w.MatchRow(kMatchA) ? RowRange(11, 15) : RowRange(99, 105));
    }

    void singleViewSelectionChangesNothing() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        w.Select(w.MatchRow(kMatchA));
        // A new load closes the split; the old panes keep what they showed.
        w.Load(TwoMatchListing());
        const Picture before = PictureOf(f);
        const std::string status = f.StatusText();
        // 77 is not the middle of the bar, so a selection that wrongly recentred it would be
        // noticed below.
        f.VScrollBar->setValue(77);

        w.Select(w.MatchRow(kMatchB));
        // The handler is also called directly, so its own check for an open split is exercised
        // whatever w.Select triggers.
        f.DupListBoxClick();

        QCOMPARE(PictureOf(f), before);
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(11, 15));
        QCOMPARE(f.VScrollBar->value(), 77);
        QCOMPARE(f.StatusText(), status);
        QCOMPARE(RowsColoured(f.SourceRE, kBlue), QList<int>());
    }

    // Switching the split refills the panes, and the match line that stays
    // highlighted is shown again at once: only its block is coloured, as
    // after selecting it, and nothing of the earlier blocks is left.
    void splitSwitchShowsTheSelectedMatchAgain_data() {
        QTest::addColumn<bool>("verticalFirst");
        QTest::newRow("vertical, then horizontal") << true;
        QTest::newRow("horizontal, then vertical") << false;
    }
    void splitSwitchShowsTheSelectedMatchAgain() {
        QFETCH(bool, verticalFirst);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        verticalFirst ? f.SplitVertButtonClick() : f.SplitHorizButtonClick();
        w.Select(w.MatchRow(kMatchA));
        w.Select(w.MatchRow(kMatchB));
        // Taken in the first split; caret and stored selections must come out the same in the
        // other one, since they are text positions and do not depend on the pane's shape.
        const Picture selected = PictureOf(f);

        verticalFirst ? f.SplitHorizButtonClick() : f.SplitVertButtonClick();

        for (const twinscope::ListingView* pane : {f.RE1, f.RE2}) {
            QCOMPARE(pane->toPlainText(), f.SourceRE->toPlainText());
        }
        QCOMPARE(f.RE1->CaretPosition(), selected.sel1.start);
        QCOMPARE(f.RE2->CaretPosition(), selected.sel2.start);
        // Counts rows with any colour set, black included. Rows 11-15 went explicitly black when
        // match B was selected, so they would show up here if the refill kept old formatting.
        QCOMPARE(RowsWithColourSet(f.RE1), RowRange(99, 105));
        QCOMPARE(RowsWithColourSet(f.RE2), RowRange(699, 705));
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(99, 105));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(699, 705));
        QCOMPARE(f.Sel1, selected.sel1);
        QCOMPARE(f.Sel2, selected.sel2);
        QCOMPARE(TopRow(f.RE1), 95);
        QCOMPARE(TopRow(f.RE2), 695);
        QCOMPARE(f.VScrollBar->value(), f.VScrollBar->maximum() / 2);
    }

    // With no match line highlighted a split shows the bare listing.
    void splitWithoutASelectionColoursNothing() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        for (const twinscope::ListingView* pane : {f.RE1, f.RE2}) {
            QCOMPARE(RowsWithColourSet(pane), QList<int>());
            QCOMPARE(TopRow(pane), 0);
            QCOMPARE(pane->CaretPosition(), 0);
        }
        QCOMPARE(f.Sel1, PaneSelection{});
        QCOMPARE(f.Sel2, PaneSelection{});
    }

    // RunEndLineNo answers "" when it finds no start, and no listing row may
    // carry a number; such a block shows nothing, after the old one went black.
    void blockWithoutRowsColoursNothing_data() {
        // The numbers are passed as text, just as ColourBlock takes them. The listing ends at
        // 1000, so 1200 and 99999 belong to no row, while 0012 and 0016 do.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("no last line") << "0012"
                                      << "";
        QTest::newRow("number of no row") << "0012"
                                          << "1200";
        QTest::newRow("first line of no row") << "99999"
                                              << "0016";
    }
    void blockWithoutRowsColoursNothing() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        w.Select(w.MatchRow(kMatchB));
        // Match B starts at row 99, so this is not 0, and a stray jump to the top would be seen.
        const int top = TopRow(f.RE1);

        // Called directly, for one pane only. f.Sel1 is both input and output: it says which old
        // block to blacken, and must end up empty when the new block has no rows.
        f.ColourBlock(f.RE1, first.toStdString(), last.toStdString(), f.Sel1);

        QCOMPARE(RowsColoured(f.RE1, kBlue), QList<int>());
        QVERIFY(RowsExplicitlyBlack(f.RE1, RowRange(99, 105)));
        QCOMPARE(f.Sel1, PaneSelection{});
        QCOMPARE(TopRow(f.RE1), top);
        QVERIFY(w.dialogs.errors.empty());
    }

    // Row i carries firstNumber + step * i. With 7 and 3, row 11 is numbered 40 and row 39 is 124,
    // and the form must get back from 40 to row (40 - 7) / 3 = 11. Treating the number as a line
    // count would colour row 39 instead.
    void rowsFollowTheListingsOwnNumbers_data() {
        QTest::addColumn<int>("firstNumber");
        QTest::addColumn<int>("step");
        QTest::newRow("numbered 10, 20, 30") << 10 << 10;
        QTest::newRow("kept numbering 100, 110, 120") << 100 << 10;
        QTest::newRow("kept numbering 7, 10, 13") << 7 << 3;
        QTest::newRow("kept numbering 5000, 5001") << 5000 << 1;
    }
    void rowsFollowTheListingsOwnNumbers() {
        QFETCH(int, firstNumber);
        QFETCH(int, step);
        std::vector<std::string> texts = DistinctLines(300);
        CopyBlock(texts, 11, 39, 5);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            char number[16];
            // Five digits and a blank; the substr(0, 5) calls below depend on this width. The
            // largest number used is 5000 + 299 = 5299.
            std::snprintf(number, sizeof number, "%05d ", firstNumber + step * static_cast<int>(i));
            lines.push_back(number + texts[i]);
        }
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        QCOMPARE(f.State.LineStep, step);
        QCOMPARE(f.MatchLines().size(), std::size_t{1});
        const std::string numberOfRow11(f.SourceLines->Get(11).substr(0, 5));
        const std::string numberOfRow39(f.SourceLines->Get(39).substr(0, 5));
        QCOMPARE(f.MatchLines()[0], "Matched 5 executable lines starting at " + numberOfRow11 +
                                        " and " + numberOfRow39);
        f.SplitVertButtonClick();

        w.Select(0);

        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(11, 15));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(39, 43));
        QCOMPARE(TopRow(f.RE1), 7);
        QCOMPARE(TopRow(f.RE2), 35);
    }

    void multiFileSelectionNamesTheFiles_data() {
        QTest::addColumn<int>("secondFile");  // 0: a.txt, 2: b.txt
        QTest::addColumn<QString>("expected");
        QTest::newRow("copies in two files") << 2 << "a.txt & b.txt";
        QTest::newRow("both copies in one file") << 0 << "a.txt & a.txt";
    }
    void multiFileSelectionNamesTheFiles() {
        QFETCH(int, secondFile);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The middle file holds only blank lines and adds no rows to the listing, but keeps its
        // place in the file list. That is why b.txt has index 2, and a lookup that skipped such
        // files would name the wrong one.
        std::vector<std::vector<std::string>> files = {
            Prefixed("a", 30), {"   ", ""}, Prefixed("b", 30)};
        // Lines 3-8 of a.txt again at lines 20-25 of the second file.
        std::vector<std::string>& second = files[static_cast<std::size_t>(secondFile)];
        for (std::size_t k = 0; k < 6; ++k) {
            second[19 + k] = files[0][2 + k];
        }
        std::vector<std::string> names;
        for (const char* name : {"a.txt", "empty.txt", "b.txt"}) {
            names.push_back(dir.filePath(name).toStdString());
            WriteFile(dir.filePath(name), files[names.size() - 1]);
        }
        ViewTestWindow w;
        TForm1& f = *w.form;
        twinscope::JoinedListing joined = twinscope::JoinFiles(names, false);
        QVERIFY(joined.multiFile);
        f.CloseSplit();
        // Stands in for the menu command. These fields must come from the same JoinFiles result,
        // because the file names are found through the row origins, and SourceLines must be set
        // before RunAnalysis reads it.
        f.FileList = joined.fileList;
        f.RowOrigins = joined.rows;
        f.MultiFile = joined.multiFile;
        f.SourceLines = joined.lines;
        f.RunAnalysis(*f.SourceLines);
        QCOMPARE(f.MatchLines().size(), std::size_t{1});
        f.SplitVertButtonClick();

        w.Select(0);

        // The data rows can hold only bare names, as the temporary folder is known at run time.
        // Each side of " & " gets the folder put in front.
        const std::string expectedNames =
            dir.filePath(expected.section(" & ", 0, 0)).toStdString() + " & " +
            dir.filePath(expected.section(" & ", 1, 1)).toStdString();
        QCOMPARE(f.State.MatchFiles, expectedNames);
        QCOMPARE(f.StatusText(), expectedNames);
        // Row 3 of the joined listing is line 3 of a.txt (after its header).
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(3, 8));
    }

    void screenshotOfAColouredMatch() {
        ViewTestWindow w(QSize(1000, 600));
        TForm1& f = *w.form;
        w.Load(TwoMatchListing());
        f.SplitVertButtonClick();
        ClickMatchLine(f, w.MatchRow(kMatchA));
        QVERIFY(QDir().mkpath(TWINSCOPE_BINARY_DIR "/screenshots"));
        const QString path = TWINSCOPE_BINARY_DIR "/screenshots/split-view.png";
        // Only the saving is checked, not the picture's content.
        QVERIFY(f.grab().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    // A manual measurement: TWINSCOPE_MEASURE=1 gui_tests MatchDisplayTest.
    void measureMillionLineListing() {
        if (!qEnvironmentVariableIsSet("TWINSCOPE_MEASURE")) {
            QSKIP("set TWINSCOPE_MEASURE=1 to measure a 1,000,000-line listing");
        }
        std::vector<std::string> lines = DistinctLines(1000000);
        CopyBlock(lines, 500000, 900000, 8);
        ViewTestWindow w;
        TForm1& f = *w.form;
        QElapsedTimer clock;
        clock.start();
        w.Load(lines);
        // restart() returns the time since the last start and begins anew, so each printed figure
        // covers just the step before it.
        qInfo("load and analysis: %lld ms", static_cast<long long>(clock.restart()));
        f.SplitVertButtonClick();
        QApplication::processEvents();
        qInfo("split (both panes filled): %lld ms", static_cast<long long>(clock.restart()));
        QCOMPARE(f.MatchLines().size(), std::size_t{1});
        w.Select(0);
        qInfo("first selection: %lld ms", static_cast<long long>(clock.restart()));
        // The row is already current, so the handler is called directly; it blackens the old block
        // and colours it again, which is the work timed here.
        f.DupListBoxClick();
        QApplication::processEvents();
        qInfo("same selection again (restore and colour): %lld ms",
              static_cast<long long>(clock.restart()));
        f.SplitHorizButtonClick();
        QApplication::processEvents();
        qInfo("switch to the other split (panes still hold the listing): %lld ms",
              static_cast<long long>(clock.restart()));
        w.Select(0);
        f.DupListBoxClick();
        // The usual four rows of context, at a million lines: row 500000 gives top row 499996.
        // These last steps are checked but not timed.
        QCOMPARE(TopRow(f.RE1), 500000 - 4);
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(900000, 900007));
    }
};

// Q_OBJECT in a .cpp file needs the generated moc code included below, after the class is
// complete.
TWINSCOPE_GUI_TEST(MatchDisplayTest);
#include "MatchDisplayTest.moc"
