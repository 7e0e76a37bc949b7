// The listing view on its own and as the window's panes: nothing types into
// it, the user selects and copies, and its rows, scrolling and colouring
// follow the same arithmetic as a plain-text edit holding the same listing.
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "app/gui/ListingView.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/ViewTestWindow.h"

using twinscope::ListingText;
using twinscope::ListingView;
using twinscope::StringList;
using namespace twinscope::guitest;

namespace {

QFont PaneFont() {
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    // A size in pixels keeps the row height independent of the screen's resolution setting.
    font.setPixelSize(11);
    return font;
}

// A view and a plain-text edit of the same size, font and listing, shown.
struct SideBySide {
    explicit SideBySide(const StringList& listing, QSize size) {
        // Both widgets get the same settings through their common base. With the scroll bars
        // always on, the two viewports cannot differ because one widget decided to hide a bar.
        for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(&view),
                                          static_cast<QAbstractScrollArea*>(&reference)}) {
            area->setFont(PaneFont());
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->resize(size);
            area->show();
        }
        // Without wrapping a block is one line on screen, so the value of the edit's vertical bar
        // is the number of its first visible row.
        reference.setLineWrapMode(QPlainTextEdit::NoWrap);
        view.SetListing(ListingText::Of(listing));
        // The edit gets the text the view shows, not the raw entries, so offsets in the two agree
        // even where the view replaces or cuts something.
        reference.setPlainText(view.toPlainText());
        // Pending show and resize events must be handled before a test reads scroll ranges from
        // either widget.
        QApplication::processEvents();
    }
    ListingView view;
    QPlainTextEdit reference;
};

// The explicit text colour of every character of the edit (invalid where
// none was set).
QList<QColor> ColoursOf(const QPlainTextEdit& edit) {
    QList<QColor> colours;
    // The list gets one entry for each UTF-16 unit, line breaks included, so that its index is the
    // offset in the document. An empty block has no fragments and adds only its break.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Text that was never coloured has no foreground property and gives an invalid colour,
            // which keeps it distinct from text explicitly set to black.
            const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush)
                                      ? format.foreground().color()
                                      : QColor();
            for (int k = 0; k < it.fragment().length(); ++k) {
                colours << colour;
            }
        }
        if (block.next().isValid()) {
            colours << QColor();  // the line break; never compared below
        }
    }
    return colours;
}

QPoint PointOf(const ListingView& view, int row, int x) {
    // 4 is the margin above the first row, and the added half aims at the middle of the row: row 1
    // lies at 4 + 1.5 row heights. The row counts from the top of the viewport, so it is a listing
    // row only while the view is not scrolled.
    return QPoint(x, static_cast<int>(4 + (row + 0.5) * view.RowHeight()));
}

}  // namespace

// Tests either use a ListingView alone, drive the panes of a whole window through ViewTestWindow,
// or repeat each step on a QPlainTextEdit through SideBySide and compare the outcome.
class ListingViewTest : public QObject {
    Q_OBJECT

private slots:
    // --- Read-only ---

    void keyPressesChangeNothing_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const struct {
            const char* name;
            int key;
            int modifiers;
        } keys[] = {{"letter", Qt::Key_A, Qt::NoModifier},
                    {"Return", Qt::Key_Return, Qt::NoModifier},
                    {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
                    {"Delete", Qt::Key_Delete, Qt::NoModifier},
                    {"paste", Qt::Key_V, Qt::ControlModifier},
                    {"cut", Qt::Key_X, Qt::ControlModifier},
                    {"undo", Qt::Key_Z, Qt::ControlModifier}};
        // Every view is combined with every key, which gives 3 x 7 = 21 rows.
        for (const char* view : {"SourceRE", "RE1", "RE2"}) {
            for (const auto& key : keys) {
                // newRow, not addRow("%s %s"): GCC 12 at -O3 takes the
                // arguments of addRow's format for null (-Wformat-overflow).
                const QByteArray row = QByteArray(view) + ' ' + key.name;
                QTest::newRow(row.constData()) << view << key.key << key.modifiers;
            }
        }
    }
    void keyPressesChangeNothing() {
        QFETCH(QString, view);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        std::vector<std::string> lines = DistinctLines(100);
        // Rows 11-15 and 39-43 now hold the same five lines, the one match that is selected at the
        // end.
        CopyBlock(lines, 11, 39, 5);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        // RE1 and RE2 are tested in the split window, so the split has to come before the
        // visibility check.
        if (view != "SourceRE") {
            f.SplitVertButtonClick();
        }
        auto* pane = f.findChild<ListingView*>(view);
        QVERIFY(pane != nullptr && pane->isVisible());
        // Without text on the clipboard a paste would change nothing even in an editable view, and
        // the paste case would prove nothing.
        QGuiApplication::clipboard()->setText("pasted\n");
        const QString before = pane->toPlainText();
        pane->setFocus();
        // With everything selected, a letter, Delete or a cut would wipe out the whole text if the
        // view accepted edits.
        pane->selectAll();

        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }

        QCOMPARE(pane->toPlainText(), before);
        // A hundred lines and the empty row after the last line break.
        QCOMPARE(pane->RowCount(), 101);
        if (view == "SourceRE") {
            return;
        }
        // Then a selection still colours the rows of its lines.
        w.Select(w.MatchRow("Matched 5 executable lines starting at 012 and 040"));
        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(11, 15));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(39, 43));
    }

    // --- Selection and copy ---

    void mouseSelectsAndCopies() {
        ListingView view;
        view.resize(400, 200);
        view.SetListing(ListingText::Of(ListingOf({"1 alpha", "2 beta gamma", "3 delta"})));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* port = view.viewport();

        // Drag from the start of row 0 to past the end of row 1.
        QTest::mousePress(port, Qt::LeftButton, {}, PointOf(view, 0, 1));
        // x = 390 is far to the right of the short text and means the end of the row, without its
        // line break.
        QTest::mouseMove(port, PointOf(view, 1, 390));
        QTest::mouseRelease(port, Qt::LeftButton, {}, PointOf(view, 1, 390));
        QCOMPARE(view.SelectedText(), QString("1 alpha\n2 beta gamma"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1 alpha\n2 beta gamma"));

        // Shift-click extends from the same anchor.
        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, PointOf(view, 2, 1));
        // The click is at the very start of row 2, so the selection grows only by the line break
        // that ends row 1.
        QCOMPARE(view.SelectedText(), QString("1 alpha\n2 beta gamma\n"));

        // A double-click takes the word under it.
        const int xOfGamma = 4 + QFontMetrics(view.font()).horizontalAdvance("2 beta ga");
        // The point is the margin plus the width of "2 beta ga", which falls inside the word
        // rather than at its edge.
        QTest::mouseDClick(port, Qt::LeftButton, {}, PointOf(view, 1, xOfGamma));
        QCOMPARE(view.SelectedText(), QString("gamma"));

        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.SelectedText(), view.toPlainText());

        // Selecting changes neither the colouring nor the view's place.
        QVERIFY(view.ColourSpans().empty());
        QCOMPARE(view.FirstVisibleRow(), 0);
    }

    // A selection dragged below the view scrolls on while the mouse is held
    // there, and stops at the release.
    void draggingBeyondTheViewScrolls() {
        ListingView view;
        view.resize(300, 120);
        view.SetListing(ListingText::Of(ListingOf(DistinctLines(500))));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* port = view.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, PointOf(view, 0, 1));
        // This is the only move sent. Any scrolling after the first step has to come from the view
        // itself while the button stays down.
        QTest::mouseMove(port, QPoint(50, port->height() + 30));

        // QTRY_VERIFY keeps the event loop running while it waits, which the view needs in order
        // to go on scrolling.
        QTRY_VERIFY(view.FirstVisibleRow() > 5);
        QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(50, port->height() + 30));
        const int stopped = view.FirstVisibleRow();
        // Time for a scroll that was not stopped by the release to show itself.
        QTest::qWait(200);

        QCOMPARE(view.FirstVisibleRow(), stopped);
        QVERIFY(view.SelectedText().startsWith("v1 = 7;\nv2 = 14;\n"));
        // The selection starts in row 0 and reaches at least to the first visible row, so it holds
        // a line break for each row scrolled past.
        QVERIFY(view.SelectedText().count('\n') >= stopped);
    }

    // Keys scroll a viewer; the horizontal ones also where its bar is hidden
    // (the single view has none).
    void keysScroll_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");  // "row N", "last row", "right"
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << "row 51";
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << "row 49";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "page";
        QTest::newRow("end of the listing")
            << int(Qt::Key_End) << int(Qt::ControlModifier) << "last row";
        QTest::newRow("start of the listing")
            << int(Qt::Key_Home) << int(Qt::ControlModifier) << "row 0";
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << "right";
        QTest::newRow("end of the line") << int(Qt::Key_End) << int(Qt::NoModifier) << "right";
    }
    void keysScroll() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        std::vector<std::string> lines = DistinctLines(200);
        // One line much wider than the view gives the horizontal bar a range; without it the
        // "right" cases could not move.
        lines[55] += std::string(300, 'w');
        ListingView view;
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        view.SetListing(ListingText::Of(ListingOf(lines)));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Starting from row 50 leaves room both ways, so up and down each have a row to move to.
        view.ScrollRows(50);

        QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        const int page = view.RowsOnView();
        QVERIFY(page > 1);
        if (expected == "right") {
            QCOMPARE(view.FirstVisibleRow(), 50);
            QVERIFY(view.horizontalScrollBar()->value() > 0);
        } else if (expected == "page") {
            QCOMPARE(view.FirstVisibleRow(), 50 + page);
        } else if (expected == "last row") {
            // The end of the listing puts the last row at the bottom of the view, so the first
            // visible row is one page before the end.
            QCOMPARE(view.FirstVisibleRow(), view.RowCount() - page);
        } else {
            // mid(4) drops "row " and leaves the number: "row 51" gives 51.
            QCOMPARE(view.FirstVisibleRow(), expected.mid(4).toInt());
        }
        QCOMPARE(view.RowCount(), 201);
        // Keys move the view and never leave a selection behind.
        QVERIFY(!view.HasSelection());
    }

    // What is painted: blue text exactly on the rows of the coloured stretch,
    // counted from the first visible row.
    void paintsTheColouredRowsWhereTheyAre() {
        ListingView view;
        view.resize(300, 200);
        view.SetListing(ListingText::Of(ListingOf(DistinctLines(40))));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int start = *view.RowStart(12);
        // RowStart(15) - 1 is the offset of the line break that ends row 14, so the stretch stops
        // right after the text of that row.
        view.ColourRange(start, *view.RowStart(15) - 1 - start, kBlue);  // rows 12-14
        // Colouring comes before scrolling, so painting has to convert from listing rows to view
        // rows: 12-14 appear as 2-4.
        view.ScrollRows(10);

        const QImage picture = view.viewport()->grab().toImage();

        // The bounds start crossed over; if no blue pixel is found, bottom stays at -1 and the
        // check below reports it.
        int top = picture.height();
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Smoothed glyph edges blend with the background, so a range of blues is accepted.
                // White fails on its red and green parts, black on its blue part.
                if (pixel.blue() > 160 && pixel.red() < 120 && pixel.green() < 120) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const qreal h = view.RowHeight();
        QVERIFY2(bottom >= 0, "no blue text painted");
        QVERIFY(top >= 4 + 2 * h);      // view row 2 is listing row 12
        QVERIFY(bottom < 4 + 5 * h);    // and view row 4 the last blue one
        QVERIFY(bottom - top > 2 * h);  // all three rows
    }

    // --- The same arithmetic as a plain-text edit ---

    void scrollingAsAPlainTextEdit_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1000 lines") << 1000 << QSize(300, 271);
        QTest::newRow("1000 lines, low pane") << 1000 << QSize(300, 60);
        QTest::newRow("fewer lines than fit") << 5 << QSize(300, 271);
        // Even an empty listing has its one empty row, and the bar must have the same range as
        // that of an empty edit.
        QTest::newRow("no lines") << 0 << QSize(300, 271);
    }
    void scrollingAsAPlainTextEdit() {
        QFETCH(int, lines);
        QFETCH(QSize, size);
        SideBySide both(ListingOf(DistinctLines(lines)), size);
        QCOMPARE(both.view.verticalScrollBar()->maximum(),
                 both.reference.verticalScrollBar()->maximum());
        QCOMPARE(both.view.FirstVisibleRow(), both.reference.verticalScrollBar()->value());
        // The steps run into both ends. With 1000 lines the first row goes 5, 105, 102, the
        // maximum, one less, 0 and 7; where all lines fit, it stays at 0 throughout.
        for (const int delta : {5, 100, -3, 100000, -1, -100000, 7}) {
            both.view.ScrollRows(delta);
            QScrollBar* bar = both.reference.verticalScrollBar();
            bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
            QCOMPARE(both.view.FirstVisibleRow(), bar->value());
        }
        const QTextDocument* document = both.reference.document();
        // Row number `lines` is the empty last row and still has a start. The row after it does
        // not exist, and there the view must return nullopt.
        for (int row = 0; row <= lines + 1; ++row) {
            const QTextBlock block = document->findBlockByNumber(row);
            QCOMPARE(both.view.RowStart(row),
                     block.isValid() ? std::optional<int>(block.position()) : std::nullopt);
        }
    }

    void colouringAsAPlainTextEdit_data() {
        QTest::addColumn<QList<QPoint>>("ranges");  // start, length; blue and black in turn
        QTest::newRow("one block") << QList<QPoint>{{12, 30}};
        // The second range sets black explicitly, which is not the same as never having been
        // coloured.
        QTest::newRow("block restored") << QList<QPoint>{{12, 30}, {12, 30}};
        QTest::newRow("overlapping blocks") << QList<QPoint>{{5, 40}, {20, 10}, {30, 50}};
        // A negative start moves to 0 and the length counts from there: {-5, 20} colours offsets 0
        // to 19, not 0 to 14. The second range is cut off at the end of the text.
        QTest::newRow("clamped at both ends") << QList<QPoint>{{-5, 20}, {150, 1000}};
        // A zero length, a negative length and a start beyond the end each leave the colours as
        // they were.
        QTest::newRow("nothing at all") << QList<QPoint>{{10, 0}, {10, -4}, {5000, 3}};
    }
    void colouringAsAPlainTextEdit() {
        QFETCH(QList<QPoint>, ranges);
        SideBySide both(ListingOf(DistinctLines(20)), QSize(300, 200));
        // Both start away from the top, so that a jump caused by colouring would be noticed at the
        // end.
        both.view.ScrollRows(3);
        both.reference.verticalScrollBar()->setValue(3);
        for (int i = 0; i < ranges.size(); ++i) {
            const QColor colour = i % 2 == 0 ? kBlue : QColor(0, 0, 0);
            const int start = ranges[i].x();
            const int length = ranges[i].y();
            both.view.ColourRange(start, length, colour);
            // characterCount includes the separator that ends the last block, which is not part of
            // the text.
            const int textLength = both.reference.document()->characterCount() - 1;
            const int from = std::clamp(start, 0, textLength);
            // The end is measured from the clamped start, and a negative length counts as zero, so
            // `to` never lies before `from`.
            const int to = std::clamp(from + std::max(length, 0), from, textLength);
            QTextCursor cursor(both.reference.document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setForeground(colour);
            cursor.mergeCharFormat(format);
        }
        const QList<QColor> expected = ColoursOf(both.reference);
        const ListingText& text = *both.view.Listing();
        for (int row = 0; row < text.RowCount(); ++row) {
            // The inner loop covers the characters of the row only. The line break between two
            // rows is left out, since its colour is never seen.
            for (qsizetype at = text.RowStart(row); at < text.RowStart(row) + text.RowLength(row);
                 ++at) {
                QCOMPARE(both.view.ColourAt(at), expected[at]);
            }
        }
        // Colouring never scrolls.
        QCOMPARE(both.view.FirstVisibleRow(), 3);
    }
};

TWINSCOPE_GUI_TEST(ListingViewTest);

#include "ListingViewTest.moc"
