// The main window as built: size and place, components (names, kinds,
// captions, fonts, anchors), colours, focus order, the match list and the menu.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

#include "app/gui/Anchors.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit2.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/HandMadeMatches.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

// Builds the main window afresh in nearly every test and compares what stands on screen with the
// designed values: bounds, anchors, fonts, focus chain, match list and menus. Tests come in pairs
// where a table is needed: the slot ending in _data fills rows, and Qt Test runs the slot of the
// same name once for each row. The usual path is a FormFixture, then Create for the form, then
// Activate before anything that needs a window on screen. Key presses need one step more, an
// active window, because focus and shortcuts depend on it. What a command asked for is read back
// from counters in the fixture's dialogs.
class MainWindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. An override cursor still on
    // the application's stack here was left by something that ran earlier, so the failure shows up
    // at the start of the next test and not in the one that forgot to restore it.
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Window size ---

    void windowBounds_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(921, 691) << QSize(819, 614);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1728, 972) << QSize(1536, 864);
        QTest::newRow("two monitors 3840 x 1080")
            << QSize(3840, 1080) << QSize(3456, 972) << QSize(3072, 864);
        // The row that tells truncation from rounding: nine tenths of 1001 is 900.9 and must give
        // 900, and eight tenths is 800.8 and must give 800. Rounding to nearest would give 901 and
        // 801.
        QTest::newRow("odd sizes truncate")
            << QSize(1001, 999) << QSize(900, 899) << QSize(800, 799);
    }
    // Checks the size rule without a window: nine tenths of the desktop for the size and eight
    // tenths for the minimum, each side on its own with the fraction dropped. For 1024 x 768 that
    // is 921.6 x 691.2, so 921 x 691, and 819.2 x 614.4, so 819 x 614.
    void windowBounds() {
        QFETCH(QSize, desktop);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        const WindowBounds bounds = WindowBoundsFor(desktop);
        QCOMPARE(bounds.size, size);
        QCOMPARE(bounds.minimum, minimum);
    }

    void windowIsSizedAndCentredOnTheDesktop() {
        FormFixture f;
        TForm1& form = f.Create();
        // The virtual geometry spans all screens of the desktop, so with two monitors side by side
        // the window is sized and centred across both. Its origin need not be 0, 0, which is why
        // the centres are compared and not a position worked out from the size.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const WindowBounds bounds = WindowBoundsFor(desktop.size());
        QCOMPARE(form.size(), bounds.size);
        QCOMPARE(form.minimumSize(), bounds.minimum);
        QCOMPARE(form.geometry().center(), desktop.center());
        QCOMPARE(form.windowTitle(), QString("Identify Duplicate Code Blocks"));
        QVERIFY(!form.windowIcon().isNull());
    }

    // --- Components: names, kinds, captions, design bounds and anchors ---

    void components_data() {
        using namespace twinscope;
        // The design rectangles are relative to a client area of 553 x 383, and visible means the
        // state before any split: SourceRE shows, while RE1, RE2, Label1 and the scroll bar are
        // hidden.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("design");
        QTest::addColumn<unsigned>("anchors");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("caption");
        // Qt Test checks the type of each value against its column, so the flags must be plain
        // unsigned; the other rows cast their combinations for the same reason.
        const unsigned rightBottom = AnchorRight | AnchorBottom;
        QTest::newRow("SourceRE") << "SourceRE"
                                  << "twinscope::ListingView" << QRect(0, 0, 553, 271)
                                  << unsigned(AnchorAll) << true << "";
        // Side by side, the two copies leave a gap of 61 in the design, from 246 to 307. RE1 is
        // tied to the left edge and RE2 to the right, neither to both, so by anchoring alone a
        // wider window widens the gap and not the copies.
        QTest::newRow("RE1") << "RE1"
                             << "twinscope::ListingView" << QRect(0, 0, 246, 271)
                             << unsigned(AnchorLeft | AnchorTop | AnchorBottom) << false << "";
        QTest::newRow("RE2") << "RE2"
                             << "twinscope::ListingView" << QRect(307, 0, 246, 271)
                             << unsigned(AnchorTop | AnchorRight | AnchorBottom) << false << "";
        QTest::newRow("DupListBox") << "DupListBox"
                                    << "QListView" << QRect(0, 271, 345, 90)
                                    << unsigned(AnchorLeft | AnchorBottom) << true << "";
        QTest::newRow("Label1") << "Label1"
                                << "QLabel" << QRect(352, 339, 87, 20)
                                << unsigned(AnchorLeft | AnchorBottom) << false << "<<< Select";
        QTest::newRow("Label2") << "Label2"
                                << "QLabel" << QRect(400, 281, 62, 15) << rightBottom << true
                                << "Threshold :";
        QTest::newRow("ThresholdEdit")
            << "ThresholdEdit"
            << "QLineEdit" << QRect(460, 276, 25, 23) << rightBottom << true << "";
        QTest::newRow("LoadButton")
            << "LoadButton"
            << "QPushButton" << QRect(501, 273, 49, 25) << rightBottom << true << "Load";
        QTest::newRow("SplitVertButton")
            << "SplitVertButton"
            << "QPushButton" << QRect(457, 305, 94, 25) << rightBottom << true << "Split Vertical";
        QTest::newRow("SplitHorizButton") << "SplitHorizButton"
                                          << "QPushButton" << QRect(457, 334, 94, 25) << rightBottom
                                          << true << "Split Horizontal";
        QTest::newRow("VScrollBar")
            << "VScrollBar"
            << "QScrollBar" << QRect(416, 301, 16, 41) << rightBottom << false << "";
        QTest::newRow("StatusBar")
            << "StatusBar"
            << "QStatusBar" << QRect(0, 360, 553, 23)
            << unsigned(AnchorLeft | AnchorRight | AnchorBottom) << true << "";
    }
    void components() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, design);
        QFETCH(unsigned, anchors);
        QFETCH(bool, visible);
        QFETCH(QString, caption);
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // The kind is the class name as the meta-object knows it, namespace included. A class
        // derived from the named one passes as well.
        QVERIFY(widget->inherits(kind.toLatin1()));
        // Asks whether the control would show if the form did, so the answer depends on the
        // control and the parents between, not on the state of the form itself.
        QCOMPARE(widget->isVisibleTo(&form), visible);
        // Only labels and push buttons have their caption compared; for other kinds the caption
        // column is left empty and is not read.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), caption);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(button->isEnabled());
        }
        // The client area is no longer 553 x 383; every anchored edge kept
        // its distance from its own edge of the client area.
        const QSize client = form.ClientSize();
        // Guards the comparison below: in a client area of exactly the design size, every control
        // would sit at its design place whether its anchors worked or not.
        QVERIFY(client.width() > 553 && client.height() > 383);
        // LoadButton as an example: its right edge is 3 from the client's right (553 - 501 - 49)
        // and its bottom 85 from the client's bottom (383 - 273 - 25). In a client area of 900 x
        // 600 it keeps its 49 x 25 and lands at 848, 490.
        QCOMPARE(widget->geometry(),
                 twinscope::AnchoredGeometry(design, anchors, QSize(553, 383), client));

        // And a resize moves it by the same rules.
        const QRect before = widget->geometry();
        form.resize(form.width() + 37, form.height() + 23);
        // The new size may reach the client area only after events have been processed, so the
        // test polls for it; the geometry is compared once the resize has arrived.
        QTRY_COMPARE(form.ClientSize(), client + QSize(37, 23));
        QCOMPARE(widget->geometry(),
                 twinscope::AnchoredGeometry(before, anchors, client, form.ClientSize()));
    }

    void fontsAndViews_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("SourceRE") << "SourceRE"
                                  << "Courier New" << 13 << false;
        QTest::newRow("RE1") << "RE1"
                             << "Courier New" << 11 << false;
        QTest::newRow("RE2") << "RE2"
                             << "Courier New" << 11 << false;
        QTest::newRow("DupListBox") << "DupListBox"
                                    << "Arial" << 12 << false;
        QTest::newRow("Label1") << "Label1"
                                << "MS Sans Serif" << 16 << true;
        QTest::newRow("Label2") << "Label2"
                                << "Arial" << 12 << false;
        QTest::newRow("ThresholdEdit") << "ThresholdEdit"
                                       << "Courier New" << 12 << false;
        QTest::newRow("window") << "Form1"
                                << "MS Sans Serif" << 11 << false;
    }
    void fontsAndViews() {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        FormFixture f;
        TForm1& form = f.Create();
        // findChild searches below the form and does not return the form itself, so the row named
        // Form1 is taken directly.
        const QWidget* widget = name == "Form1" ? &form : form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // QFont::family gives the family that was asked for, not the one the system found for it,
        // so these rows hold on machines without the designed fonts.
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pixelSize(), pixelSize);
        QCOMPARE(widget->font().bold(), bold);
        if (family == "Courier New") {
            // Where Courier New is missing, a fixed-pitch font stands in.
            QCOMPARE(widget->font().styleHint(), QFont::Monospace);
        }
        // The cast gives null for a control that is not a listing view, which skips the scroll bar
        // checks. The single listing has no sideways bar, while each of the two copies always
        // shows one.
        if (auto* view = qobject_cast<const twinscope::ListingView*>(widget)) {
            QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(view->horizontalScrollBarPolicy(),
                     name == "SourceRE" ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        }
    }

    // Stand-in fonts differ from the designed ones; whatever font stands in,
    // a caption is drawn whole and no other control covers any of it. Checked
    // with the split shown, so that Label1 and the scroll bar are in place.
    void captionsAreWholeAndClearOfOtherControls() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        form.SplitVertButtonClick();
        const QList<QWidget*> controls = {
            form.DupListBox,      form.ThresholdEdit,    form.LoadButton,
            form.SplitVertButton, form.SplitHorizButton, form.VScrollBar,
            form.StatusBar,       form.Label1,           form.Label2};
        // Both labels are in the list of controls too, so they are checked against each other; the
        // test for other != label keeps a label from being compared with itself.
        for (QLabel* label : {form.Label1, form.Label2}) {
            QVERIFY(label->isVisible());
            // The rectangle the style would give the text with the font really in use, in the
            // label's own coordinates. It can be larger than the label, which is the case the next
            // check catches.
            const QRect local =
                label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                             int(label->alignment()), true, label->text());
            QVERIFY2(label->rect().contains(local),
                     qPrintable(label->objectName() + " cuts its caption"));
            // Moved by the label's position, the text rectangle is in the coordinates of the
            // label's parent. A control's geometry is relative to its own parent, so the
            // comparison holds only while labels and controls share one parent.
            const QRect drawn = local.translated(label->pos());
            for (const QWidget* other : controls) {
                if (other != label && other->isVisible()) {
                    QVERIFY2(!drawn.intersects(other->geometry()),
                             qPrintable(other->objectName() + " covers the caption of " +
                                        label->objectName()));
                }
            }
        }
        for (const QPushButton* button :
             {form.LoadButton, form.SplitVertButton, form.SplitHorizButton}) {
            // The 4 pixels leave two on each side for the button's edge. LoadButton, 49 wide, may
            // thus hold a caption of at most 45 pixels.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 4,
                     qPrintable(button->objectName() + " cuts its caption"));
        }
    }

    // The views colour text black and blue; on a dark desktop theme the
    // restored black would vanish into the background. The views keep dark
    // text on a white ground whatever the theme.
    void viewsKeepALightGroundOnADarkTheme() {
        // The dark palette has to be in place before the form and the dialog are built, so that
        // they start out from the dark theme and any light ground is their own doing.
        const QPalette original = QApplication::palette();
        QPalette dark = original;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        // A failing QVERIFY or QCOMPARE returns from the function at once, so the palette is put
        // back by a destructor and not by a last statement. Being declared before the fixture and
        // the dialog, it runs after both are gone, and the tests that follow get the original
        // colours.
        struct RestorePalette {
            QPalette palette;
            ~RestorePalette() { QApplication::setPalette(palette); }
        } restore{original};
        FormFixture f;
        TForm1& form = f.Create();
        twinscope::StringList result;
        TForm2 dialog(&form, result, TForm2Services{});
        QList<QWidget*> views = {form.SourceRE, form.RE1, form.RE2};
        // The dialog's view is looked up by name and may come back null; the loop checks each
        // pointer before using it.
        views << dialog.findChild<QPlainTextEdit*>("FilesRE");
        for (const QWidget* view : views) {
            QVERIFY(view != nullptr);
            QCOMPARE(view->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(view->palette().color(QPalette::Text), QColor(Qt::black));
        }
    }

    // Walks Qt's focus chain from RE1 and notes the designed controls in the order they are first
    // met. The chain is a ring that also holds hidden widgets and helpers such as viewports, so
    // other names are skipped, and starting at RE1 only fixes where the reading begins.
    void focusOrder() {
        FormFixture f;
        TForm1& form = f.Create();
        const QStringList designed = {
            "RE1",      "LoadButton",       "DupListBox",    "RE2",       "SplitVertButton",
            "SourceRE", "SplitHorizButton", "ThresholdEdit", "VScrollBar"};
        QStringList chain;
        QWidget* w = form.RE1;
        // The walk ends once nine names are found. The limit of 200 steps ends it when a designed
        // control is missing from the chain, since a ring has no end of its own; the comparison
        // then fails on the shorter list.
        for (int i = 0; i < 200 && chain.size() < designed.size(); ++i, w = w->nextInFocusChain()) {
            if (designed.contains(w->objectName()) && !chain.contains(w->objectName())) {
                chain << w->objectName();
            }
        }
        QCOMPARE(chain, designed);
    }

    // The views take no Tab characters: Tab goes on along the focus order,
    // and the listing on view stays as it was.
    void tabLeavesTheViews_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("next");
        QTest::newRow("SourceRE") << "SourceRE"
                                  << "SplitHorizButton";
        QTest::newRow("RE1") << "RE1"
                             << "LoadButton";
        // Split Vertical is disabled while side by side, SourceRE hidden.
        QTest::newRow("RE2") << "RE2"
                             << "SplitHorizButton";
    }
    // Gives one view the focus, sends Tab, and expects unchanged text and the focus on the next
    // control that can take it. Hidden and disabled controls are passed over, so the expected name
    // may lie several places further along the designed order.
    void tabLeavesTheViews() {
        QFETCH(QString, view);
        QFETCH(QString, next);
        FormFixture f;
        f.WriteFile("code.c", CodeWithDuplicates());
        TForm1& form = f.Create({"F=" + f.Path("code.c")});
        f.Activate();
        // RE1 and RE2 show only while the listing is split, and SourceRE only while it is not, so
        // the split is made just for the two copies.
        if (view != "SourceRE") {
            form.SplitVertButtonClick();
        }
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* pane = form.findChild<twinscope::ListingView*>(view);
        QVERIFY(pane != nullptr && pane->isVisible());
        const QString before = pane->toPlainText();
        pane->setFocus(Qt::OtherFocusReason);
        // Without this check a view that never got the focus would keep its text unchanged, and
        // the test would say nothing about Tab.
        QVERIFY(pane->hasFocus());

        QTest::keyClick(pane, Qt::Key_Tab);

        QCOMPARE(pane->toPlainText(), before);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }

    void matchListIsAModelView() {
        FormFixture f;
        TForm1& form = f.Create();
        // With uniform item sizes the list view measures one row and uses it for all, which keeps
        // long lists quick but makes the model's size hint decide the row height, here 15.
        QVERIFY(form.DupListBox->uniformItemSizes());
        QCOMPARE(form.DupListBox->model(), form.MatchList);
        twinscope::SetHandMadeLines(*form.MatchList,
                                    {"Matched 5 executable lines starting at 1 and 9"});
        QCOMPARE(form.MatchList->data(form.MatchList->index(0), Qt::SizeHintRole).toSize().height(),
                 15);
        QCOMPARE(form.MatchList->data(form.MatchList->index(0)).toString(),
                 QString("Matched 5 executable lines starting at 1 and 9"));
    }

    // Match lines of a long listing are wider than the list: each is laid out
    // whole (not cut short with "...") and the list scrolls sideways to its
    // end. The first line, which sets the row size of every line, is the
    // shortest.
    void longMatchLinesCanBeReadToTheEnd() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        // The lines have the same form, but the first is four characters shorter, 5 against 12345.
        // If the row width came from the text of the first line alone, the others would be cut.
        std::vector<std::string> lines(
            300, "Matched 12345 executable lines starting at 0001234 and 1234567");
        lines.front() = "Matched 5 executable lines starting at 0000012 and 0000040";
        twinscope::SetHandMadeLines(*form.MatchList, lines);
        // The view lays out its rows lazily after a model change; processing events lets the
        // layout and the scroll bar's range settle before they are read.
        QApplication::processEvents();

        QListView* list = form.DupListBox;
        const QModelIndex last = form.MatchList->index(299);
        const int needed =
            list->fontMetrics().horizontalAdvance(QString::fromStdString(lines.back()));
        // Makes sure the case is a real one: if the line fitted into the list, there would be
        // nothing to scroll and the checks below would prove nothing.
        QVERIFY(needed > list->viewport()->width());
        QVERIFY(list->visualRect(last).width() >= needed);
        QCOMPARE(list->visualRect(last).height(), 15);

        list->scrollTo(last);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
        // visualRect is in viewport coordinates and shifts with scrolling, so with the bar at its
        // maximum the right end of the row must have come into view.
        QVERIFY(list->visualRect(last).right() <= list->viewport()->width());

        // A short list again needs no sideways room.
        twinscope::SetHandMadeLines(*form.MatchList,
                                    {"Matched 5 executable lines starting at 12 and 40"});
        QApplication::processEvents();
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // --- Menu ---

    // Captions as designed; the letter after "&" is the mnemonic, drawn
    // underlined and not part of the caption.
    void menu() {
        FormFixture f;
        TForm1& form = f.Create();
        const QList<QAction*> bar = form.menuBar()->actions();
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0]->text(), QString("&File"));
        QCOMPARE(bar[1]->text(), QString("&Actions"));
        // Help is a command of the bar itself.
        QCOMPARE(bar[2]->objectName(), QString("HelpMenu"));
        QCOMPARE(bar[2]->text(), QString("&Help"));
        // With no menu attached, choosing Help triggers the action at once instead of opening a
        // list.
        QVERIFY(bar[2]->menu() == nullptr);
        QCOMPARE(bar[2]->shortcut(), QKeySequence(Qt::Key_F1));

        // Turns a menu into one string per action, name=text shortcut, so that a single comparison
        // covers names, captions, keys and order. An action without a shortcut still gets the
        // separating blank, hence the blank at the end of entries such as "FileExitMenu=E&xit ".
        auto items = [](QMenu* menu) {
            QStringList list;
            for (QAction* a : menu->actions()) {
                list << a->objectName() + "=" + a->text() + " " + a->shortcut().toString();
            }
            return list;
        };
        QCOMPARE(items(bar[0]->menu()),
                 QStringList({"FileLoadMenu=&Load Ctrl+O",
                              QString::fromUtf8("FileOpenFolder=Open &Folder… Ctrl+Shift+O"),
                              QString::fromUtf8("FileOpenResult=Open &Result… "),
                              "MultiDialog=&Multifile Dialog Ctrl+Q",
                              "FileReport=&Save Report Ctrl+S", "FileExitMenu=E&xit "}));
        QCOMPARE(items(bar[1]->menu()), QStringList({"ActionSplitVertical=Split &Vertical ",
                                                     "ActionSplitHorizontal=Split &Horizontal ",
                                                     "ActionShapeMatching=Shape &Matching "}));
    }

    // Shortcut keys pressed in the window reach the commands' handlers.
    void shortcutsReachTheHandlers_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("asked");
        QTest::newRow("Ctrl+O: Load") << int(Qt::Key_O) << int(Qt::ControlModifier) << "open";
        QTest::newRow("Ctrl+S: Save Report")
            << int(Qt::Key_S) << int(Qt::ControlModifier) << "save";
        QTest::newRow("Ctrl+Q: Multifile Dialog")
            << int(Qt::Key_Q) << int(Qt::ControlModifier) << "multi";
        QTest::newRow("F1: Help") << int(Qt::Key_F1) << int(Qt::NoModifier) << "help";
    }
    // Sends the key to the window itself and then reads all four counters, not just the expected
    // one: the command asked for must have run exactly once and the other three not at all. A key
    // bound to two of these commands would fail here.
    void shortcutsReachTheHandlers() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, asked);
        FormFixture f;
        f.WriteFile("Twinscope.Hlp", "<html><body>Help</body></html>");
        TForm1& form = f.Create();
        f.Activate();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.dialogs.openAsked, asked == "open" ? 1 : 0);
        QCOMPARE(f.dialogs.saveAsked, asked == "save" ? 1 : 0);
        QCOMPARE(f.dialogs.multiFileAsked, asked == "multi" ? 1 : 0);
        QCOMPARE(f.dialogs.helpShown.size(), std::size_t(asked == "help" ? 1 : 0));
    }

    // Alt with a menu's letter opens that menu, F10 the first one; Esc
    // closes it again.
    void menuKeysOpenTheMenus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "FileMenu";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "ActionMenu";
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "FileMenu";
    }
    void menuKeysOpenTheMenus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Both menus must start closed, or the check after the key press could pass on a menu that
        // was open already.
        QVERIFY(!form.FileMenu->isVisible() && !form.ActionMenu->isVisible());
        QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto* opened = form.findChild<QMenu*>(menu);
        QVERIFY(opened != nullptr);
        QTRY_VERIFY(opened->isVisible());
        // An open menu is a popup and takes the keys itself, so Esc goes to the menu and not to
        // the form. Opening and closing are both polled for, as either may need events to be
        // processed.
        QTest::keyClick(opened, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isVisible());
    }

    // The shared scroll bar follows ThresholdEdit in the Tab order while the
    // split shows it, and its arrow keys scroll both copies by one row.
    void scrollBarTakesTheFocusAndArrowKeys() {
        FormFixture f;
        std::vector<std::string> lines;
        // 400 lines give both copies far more rows than they can show, so there is room to scroll
        // in either direction.
        for (int i = 0; i < 400; ++i) {
            lines.push_back("value" + std::to_string(i) + " = " + std::to_string(i) + ";");
        }
        f.WriteFile("long.c", twinscope::guitest::Lines(lines));
        TForm1& form = f.Create({"F=" + f.Path("long.c")});
        f.Activate();
        form.SplitHorizButtonClick();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ThresholdEdit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(form.ThresholdEdit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.VScrollBar);

        // The starting rows are read for each copy on its own, since the two need not stand at the
        // same line; only the movement has to be equal.
        const int top1 = form.RE1->verticalScrollBar()->value();
        const int top2 = form.RE2->verticalScrollBar()->value();
        // Down, Down, Up comes to one row down. Two rows would mean that Up did nothing, and a
        // movement in only one copy that the bar is not shared.
        QTest::keyClick(form.VScrollBar, Qt::Key_Down);
        QTest::keyClick(form.VScrollBar, Qt::Key_Down);
        QTest::keyClick(form.VScrollBar, Qt::Key_Up);
        QCOMPARE(form.RE1->verticalScrollBar()->value(), top1 + 1);
        QCOMPARE(form.RE2->verticalScrollBar()->value(), top2 + 1);
    }

    // Screen readers and outside drivers find every control by its name.
    void everyControlHasAnAccessibleName() {
        FormFixture f;
        TForm1& form = f.Create();
        const QMap<QWidget*, QString> named = {{form.SourceRE, "Listing"},
                                               {form.RE1, "First copy"},
                                               {form.RE2, "Second copy"},
                                               {form.DupListBox, "Matches"},
                                               {form.VScrollBar, "Scroll both copies"},
                                               {form.ThresholdEdit, "Threshold"},
                                               {form.LoadButton, "Load"}};
        for (auto it = named.begin(); it != named.end(); ++it) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(it.key());
            QVERIFY(face != nullptr);
            QCOMPARE(face->text(QAccessible::Name), it.value());
        }
        // Only direct children are asked. Parts inside a control, such as a view's viewport or its
        // own scroll bars, belong to that control and need no name of their own.
        for (QWidget* control : form.Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face != nullptr);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    // The plain case of one shortcut, with no help file written: the window must be active for
    // Ctrl+Q to reach its action, and the request is counted once by the fixture's dialogs.
    void ctrlQOpensTheMultiFileDialog() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.multiFileAsked, 1);
    }
};

// The class uses Q_OBJECT inside a source file, so its moc output has to be included in the same
// file, after the class is complete. Without that include the meta-object, through which Qt Test
// finds the private slots, would not be defined.
TWINSCOPE_GUI_TEST(MainWindowLayoutTest);

#include "MainWindowLayoutTest.moc"
