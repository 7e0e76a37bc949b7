// The main window: layout, menu, start-up from settings and command line, the
// first activation, Load and the analysis run, errors at the top level, Help
// and Exit.
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include "ListingView.h"

#include "Application.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FormFixture.h"
#include "GuiTestRegistry.h"
#include "HelpViewer.h"
#include "MatchListModel.h"
#include "Unit2.h"

using twinscope::guitest::FormFixture;

namespace {

// A file with two duplicated blocks: 14 lines (A) and 6 lines (B), each
// copy surrounded by lines that occur once.
std::string CodeWithDuplicates() {
    std::string text;
    int filler = 0;
    // The counter filler runs on across calls, so the names go from filler0 to filler14 without
    // repeating. If it restarted with each call, the filler groups would themselves be duplicates
    // and would lengthen the matches around the blocks.
    auto fillers = [&](int n) {
        for (int i = 0; i < n; ++i, ++filler) {
            text += "int filler" + std::to_string(filler) + " = " + std::to_string(filler) + ";\n";
        }
    };
    auto blockA = [&] {
        for (int j = 0; j < 14; ++j) {
            text += "    x" + std::to_string(j) + " = y" + std::to_string(j) + " + 1;\n";
        }
    };
    auto blockB = [&] {
        for (int j = 0; j < 6; ++j) {
            text += "    call_b" + std::to_string(j) + "();\n";
        }
    };
    fillers(3);
    blockA();
    fillers(3);
    blockB();
    fillers(3);
    blockA();
    fillers(3);
    blockB();
    fillers(3);
    return text;
}

// Run lengths N of the match lines, in list order.
QList<int> RunLengths(const TForm1& form) {
    // A line that doesn't fit the expected wording adds -1 instead of being skipped. A changed
    // wording or a stray line thus makes a comparison fail, rather than shortening the list
    // unnoticed.
    QList<int> lengths;
    static const QRegularExpression pattern("^Matched (\\d+) executable lines starting at ");
    for (const std::string& line : form.MatchLines()) {
        const auto match = pattern.match(QString::fromStdString(line));
        lengths.append(match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return lengths;
}

// The detector stores its threshold less one, so 1 is added to compare it with the number in the
// box: a stored 4 means 5. The detector must exist already, which holds after the first activation
// or after a run of the analysis.
int DetectorThreshold(const TForm1& form) {
    return form.State.Detector->ThresholdLess1 + 1;
}

// The view's text without the empty line after the final line break.
QString ViewText(const twinscope::ListingView* view) {
    // Only one line break is removed, so any further blank rows at the end of the view still count
    // in a comparison. An empty view gives an empty string.
    QString text = view->toPlainText();
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

// Replaces %name% in every parameter by the path of that file in the fixture.
std::vector<std::string> Parameters(const FormFixture& f, const QStringList& raw) {
    std::vector<std::string> params;
    for (QString p : raw) {
        // A placeholder may hold only lower-case letters, digits and dots, and only the first one
        // in a parameter is looked up. "F=%code.c%" becomes "F=" followed by the full path of
        // code.c, while "T=12" passes through unchanged. The file need not exist, which the row
        // with missing.c relies on.
        static const QRegularExpression placeholder("%([a-z0-9.]+)%");
        const auto match = placeholder.match(p);
        if (match.hasMatch()) {
            p.replace(match.captured(0),
                      QString::fromStdString(f.Path(match.captured(1).toStdString())));
        }
        params.push_back(p.toStdString());
    }
    return params;
}

// Each file leads to a different outcome. The listing code.c has no line numbers of its own and is
// analysed. The one in step20.txt carries numbers 20 apart and is shown without being analysed. In
// falling.txt the leading numbers go down, so they can't serve as line numbers and the listing is
// renumbered.
void WriteStandardFiles(FormFixture& f) {
    f.WriteFile("code.c", CodeWithDuplicates());
    f.WriteFile("step20.txt", "100 alpha\n120 beta\n140 gamma\n160 delta\n");
    f.WriteFile("falling.txt", "10 A\n5 B\n3 C\n2 D\n");
}

// Sets a minimum of 8 lines together with one whole-line comment rule, and gives no block or
// appended rules. With 8 lines as the minimum, code.c yields only its 14-line block, because the
// 6-line block falls short.
const char* const kCommentRules = "[CONFIG]\r\nMINLINES=8\r\n[WholeLineComment]\r\nHash=#\t1\r\n";

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot named with _data supplies the
// rows for its namesake. Almost every test builds a new FormFixture, so the window, its files and
// the recorded dialog calls start afresh. The usual order is to write files and settings, then
// Create, then Activate. Create leaves the detector unset and the threshold box empty, so whatever
// depends on either has to come after Activate.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. A wait cursor left behind by an earlier test is
    // caught here, before it can confuse the cursor checks of the next one.
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Window size ---

    void windowBounds_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        // The window takes nine tenths of the desktop in each direction and its minimum is eight
        // tenths, with fractions dropped. For 1024 x 768 that is 921.6 x 691.2, cut to 921 x 691,
        // and 819.2 x 614.4, cut to 819 x 614.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(921, 691) << QSize(819, 614);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1728, 972) << QSize(1536, 864);
        QTest::newRow("two monitors 3840 x 1080")
            << QSize(3840, 1080) << QSize(3456, 972) << QSize(3072, 864);
        // Here rounding and truncating give different results: 1001 * 0.9 = 900.9 must become 900,
        // and 1001 * 0.8 = 800.8 must become 800.
        QTest::newRow("odd sizes truncate")
            << QSize(1001, 999) << QSize(900, 899) << QSize(800, 799);
    }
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
        // The virtual geometry spans all the screens of the desktop, so with two monitors side by
        // side the window is sized and centred across both of them.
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
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The design rectangles refer to a client area of 553 x 383, the same size that
        // components() passes to AnchoredGeometry. LoadButton, for example, ends 3 pixels from the
        // right edge (553 - 501 - 49) and 85 from the bottom (383 - 273 - 25), and with its right
        // and bottom anchors it keeps both distances.
        QTest::addColumn<QRect>("design");
        QTest::addColumn<unsigned>("anchors");
        // States whether the control shows while no split is on. RE1, RE2, the scroll bar and
        // Label1 belong to the split and start hidden.
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("caption");
        const unsigned rightBottom = AnchorRight | AnchorBottom;
        QTest::newRow("SourceRE") << "SourceRE"
                                  << "twinscope::ListingView" << QRect(0, 0, 553, 271)
                                  << unsigned(AnchorAll) << true << "";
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
        // The class is compared by its meta-object name, which includes the namespace. That is why
        // the rows spell out "twinscope::ListingView".
        QVERIFY(widget->inherits(kind.toLatin1()));
        // Asks whether the control would show if the form were shown, so the answer depends on the
        // control's own state and not on the window being on screen.
        QCOMPARE(widget->isVisibleTo(&form), visible);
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
        // Without growth in both directions, controls with different anchors would all still sit
        // at their design rectangles, and the comparison below couldn't tell a right anchor from a
        // wrong one.
        QVERIFY(client.width() > 553 && client.height() > 383);
        QCOMPARE(widget->geometry(),
                 twinscope::AnchoredGeometry(design, anchors, QSize(553, 383), client));

        // And a resize moves it by the same rules.
        const QRect before = widget->geometry();
        // The two amounts differ, so a mix-up of width and height would show. The new size may
        // arrive only through the event loop, hence the comparison that keeps trying before the
        // geometry is checked.
        form.resize(form.width() + 37, form.height() + 23);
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
        // findChild searches only below the form and can't return the form itself, so the window's
        // own row is singled out by name.
        const QWidget* widget = name == "Form1" ? &form : form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // The font requested for the control is compared, not the one the system finds for it. The
        // result is therefore the same on machines where these families aren't installed.
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pixelSize(), pixelSize);
        QCOMPARE(widget->font().bold(), bold);
        if (family == "Courier New") {
            // Where Courier New is missing, a fixed-pitch font stands in.
            QCOMPARE(widget->font().styleHint(), QFont::Monospace);
        }
        if (auto* view = qobject_cast<const twinscope::ListingView*>(widget)) {
            QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            // SourceRE is the one view without a horizontal scroll bar. The two panes of the split
            // always show theirs.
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
        // The split has to be on before the loop, since the loop insists that both labels are
        // visible and Label1 is hidden without it.
        form.SplitVertButtonClick();
        const QList<QWidget*> controls = {
            form.DupListBox,      form.ThresholdEdit,    form.LoadButton,
            form.SplitVertButton, form.SplitHorizButton, form.VScrollBar,
            form.StatusBar,       form.Label1,           form.Label2};
        for (QLabel* label : {form.Label1, form.Label2}) {
            QVERIFY(label->isVisible());
            // Asks the style where it would place the caption for the current font and alignment.
            // The result is relative to the label, so it can be held against the label's own
            // rectangle.
            const QRect local =
                label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                             int(label->alignment()), true, label->text());
            QVERIFY2(label->rect().contains(local),
                     qPrintable(label->objectName() + " cuts its caption"));
            // Moved by the label's position, the text rectangle uses the same coordinates as the
            // geometry of the other controls. Only the drawn text counts here: a control may
            // overlap an empty part of the label.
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
            // At least 4 pixels of the button's width must remain beside the text, as room for its
            // frame.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 4,
                     qPrintable(button->objectName() + " cuts its caption"));
        }
    }

    // The views colour text black and blue; on a dark desktop theme the
    // restored black would vanish into the background. The views keep dark
    // text on a white ground whatever the theme.
    void viewsKeepALightGroundOnADarkTheme() {
        const QPalette original = QApplication::palette();
        QPalette dark = original;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        // The dark palette has to be in place before the form and the dialog are built, so that
        // they're created under the theme being tested.
        QApplication::setPalette(dark);
        // Puts the old palette back even when a failing check returns early. Being declared before
        // the fixture and the dialog, it is destroyed after them, so the palette changes back only
        // once the windows are gone.
        struct RestorePalette {
            QPalette palette;
            ~RestorePalette() { QApplication::setPalette(palette); }
        } restore{original};
        FormFixture f;
        TForm1& form = f.Create();
        twinscope::StringList result;
        TForm2 dialog(&form, result, TForm2Services{});
        QList<QWidget*> views = {form.SourceRE, form.RE1, form.RE2};
        views << dialog.findChild<QPlainTextEdit*>("FilesRE");
        for (const QWidget* view : views) {
            QVERIFY(view != nullptr);
            QCOMPARE(view->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(view->palette().color(QPalette::Text), QColor(Qt::black));
        }
    }

    void focusOrder() {
        FormFixture f;
        TForm1& form = f.Create();
        const QStringList designed = {
            "RE1",      "LoadButton",       "DupListBox",    "RE2",       "SplitVertButton",
            "SourceRE", "SplitHorizButton", "ThresholdEdit", "VScrollBar"};
        QStringList chain;
        QWidget* w = form.RE1;
        // The focus chain is a ring that also holds widgets not listed here, so names outside the
        // list are passed over and repeats are ignored. The limit of 200 steps ends the walk if a
        // listed control is missing from the ring.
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
        // These rows follow the order checked in focusOrder, except that Tab passes over controls
        // that are disabled or hidden. From RE2 it skips SplitVertButton and SourceRE and so lands
        // on SplitHorizButton.
        QTest::newRow("SourceRE") << "SourceRE"
                                  << "SplitHorizButton";
        QTest::newRow("RE1") << "RE1"
                             << "LoadButton";
        // Split Vertical is disabled while side by side, SourceRE hidden.
        QTest::newRow("RE2") << "RE2"
                             << "SplitHorizButton";
    }
    void tabLeavesTheViews() {
        QFETCH(QString, view);
        QFETCH(QString, next);
        FormFixture f;
        f.WriteFile("code.c", CodeWithDuplicates());
        TForm1& form = f.Create({"F=" + f.Path("code.c")});
        f.Activate();
        // RE1 and RE2 are visible only while a split is shown, and a hidden pane can't take the
        // focus.
        if (view != "SourceRE") {
            form.SplitVertButtonClick();
        }
        form.activateWindow();
        // Keyboard focus is given only to widgets in the active window, so the checks on hasFocus
        // and focusWidget have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* pane = form.findChild<twinscope::ListingView*>(view);
        QVERIFY(pane != nullptr && pane->isVisible());
        const QString before = pane->toPlainText();
        pane->setFocus(Qt::OtherFocusReason);
        QVERIFY(pane->hasFocus());

        QTest::keyClick(pane, Qt::Key_Tab);

        // A view that accepted Tab would have inserted a tab character and kept the focus. The
        // text and the focus are checked separately to cover both effects.
        QCOMPARE(pane->toPlainText(), before);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }

    void matchListIsAModelView() {
        FormFixture f;
        TForm1& form = f.Create();
        // With uniform item sizes the list measures one row and uses that size for the rest, which
        // keeps long match lists quick. The model must then supply a size that suits every row, as
        // longMatchLinesCanBeReadToTheEnd checks.
        QVERIFY(form.DupListBox->uniformItemSizes());
        QCOMPARE(form.DupListBox->model(), form.MatchList);
        form.MatchList->SetLines({"Matched 5 executable lines starting at 1 and 9"});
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
        std::vector<std::string> lines(
            300, "Matched 12345 executable lines starting at 0001234 and 1234567");
        // Makes the first line the narrowest of the 300. If the row size came from this line's own
        // text, the 299 longer lines would be cut off.
        lines.front() = "Matched 5 executable lines starting at 0000012 and 0000040";
        form.MatchList->SetLines(lines);
        // The list lays out its rows with a delay, so pending events are handled before rectangles
        // and scroll ranges are read.
        QApplication::processEvents();

        QListView* list = form.DupListBox;
        const QModelIndex last = form.MatchList->index(299);
        const int needed =
            list->fontMetrics().horizontalAdvance(QString::fromStdString(lines.back()));
        // Makes sure the case is a real one: if the line fitted into the list, the checks below
        // would pass without any scrolling.
        QVERIFY(needed > list->viewport()->width());
        QVERIFY(list->visualRect(last).width() >= needed);
        QCOMPARE(list->visualRect(last).height(), 15);

        list->scrollTo(last);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
        // With the bar at its far end, the right edge of the last row must lie inside the
        // viewport, so the end of the text can be read.
        QVERIFY(list->visualRect(last).right() <= list->viewport()->width());

        // A short list again needs no sideways room.
        form.MatchList->SetLines({"Matched 5 executable lines starting at 12 and 40"});
        QApplication::processEvents();
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // --- Menu ---

    void menu() {
        FormFixture f;
        TForm1& form = f.Create();
        const QList<QAction*> bar = form.menuBar()->actions();
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0]->text(), QString("File"));
        QCOMPARE(bar[1]->text(), QString("Actions"));
        // Help is a command of the bar itself.
        QCOMPARE(bar[2]->objectName(), QString("HelpMenu"));
        QCOMPARE(bar[2]->text(), QString("Help"));
        QVERIFY(bar[2]->menu() == nullptr);

        QStringList file;
        for (QAction* a : bar[0]->menu()->actions()) {
            file << a->objectName() + "=" + a->text();
        }
        // Name and caption are compared as pairs and in order, so an item that is moved, renamed
        // or added to the menu fails the test.
        QCOMPARE(file, QStringList({"FileLoadMenu=Load", "MultiDialog=Multifile Dialog",
                                    "FileReport=Save Report", "FileExitMenu=Exit"}));
        QStringList actions;
        for (QAction* a : bar[1]->menu()->actions()) {
            actions << a->objectName() + "=" + a->text();
        }
        QCOMPARE(actions, QStringList({"ActionSplitVertical=Split Vertical",
                                       "ActionSplitHorizontal=Split Horizontal"}));
        QCOMPARE(form.MultiDialog->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void ctrlQOpensTheMultiFileDialog() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The key press goes to the form, not to the menu action, so it tests that the shortcut
        // works from the window. The fake dialogs only count the request.
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.multiFileAsked, 1);
    }

    // --- Start-up: settings file, command line, first activation ---

    void startup_data() {
        // The other columns describe the state after the first activation: the number in the
        // threshold box, whether a listing is on view, the match lengths in list order and the
        // line step found. A line step of 0 stands in rows where no file was shown, and also for
        // the renumbered listing.
        QTest::addColumn<QString>("settings");  // "-" for no settings file
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("listingShown");
        QTest::addColumn<QList<int>>("runLengths");  // empty: nothing analysed
        QTest::addColumn<int>("lineStep");

        const QString minLines8 = "[CONFIG]\r\nMINLINES=8\r\n";
        QTest::newRow("no settings file, no parameters")
            << "-" << QStringList() << "5" << false << QList<int>() << 0;
        QTest::newRow("MINLINES 8")
            << minLines8 << QStringList() << "8" << false << QList<int>() << 0;
        // The 5 displaces the 8 from the settings file, and the effect shows in the matches: at 5
        // both blocks count, while at 8 the 6-line block would be missing.
        QTest::newRow("MINLINES 8 and only F=: the command line sets 0, shown as 5")
            << minLines8 << QStringList({"F=%code.c%"}) << "5" << true << QList<int>({6, 14}) << 1;
        QTest::newRow("T=1 means 5")
            << "-" << QStringList({"T=1"}) << "5" << false << QList<int>() << 0;
        // Only block A, with 14 lines, reaches 12, so the list shows that the threshold was
        // applied before the start-up run and not after it.
        QTest::newRow("T=12 and F=: analysed with 12 at once")
            << "-" << QStringList({"T=12", "F=%code.c%"}) << "12" << true << QList<int>({14}) << 1;
        // Covers lower-case letters and the reverse order of the parameters. A run exactly as long
        // as the threshold counts, so the 6-line block is still reported at 6.
        QTest::newRow("lower-case t= and f=")
            << "-" << QStringList({"f=%code.c%", "t=6"}) << "6" << true << QList<int>({6, 14}) << 1;
        QTest::newRow("F= naming a missing file: no start-up run")
            << "-" << QStringList({"F=%missing.c%"}) << "5" << false << QList<int>() << 0;
        QTest::newRow("numbers 100, 120: shown, not analysed")
            << "-" << QStringList({"F=%step20.txt%"}) << "5" << true << QList<int>() << 20;
        QTest::newRow("falling numbers: renumbered, no second reading at start-up")
            << "-" << QStringList({"F=%falling.txt%"}) << "5" << true << QList<int>() << 0;
    }
    void startup() {
        QFETCH(QString, settings);
        QFETCH(QStringList, parameters);
        QFETCH(QString, box);
        QFETCH(bool, listingShown);
        QFETCH(QList<int>, runLengths);
        QFETCH(int, lineStep);
        FormFixture f;
        WriteStandardFiles(f);
        if (settings != "-") {
            f.settings = settings.toStdString();
        }
        TForm1& form = f.Create(Parameters(f, parameters));
        QVERIFY(form.State.Detector == nullptr);  // created at activation
        // Create alone must leave the box empty and the detector unset. Both are filled by the
        // first activation, so code that runs earlier can't count on either.
        QVERIFY(form.ThresholdEdit->text().isEmpty());
        f.Activate();

        QVERIFY(form.Activated());
        QCOMPARE(form.ThresholdEdit->text(), box);
        QCOMPARE(form.State.Threshold, box.toInt());
        QVERIFY(form.State.Detector != nullptr);
        // The threshold is held in three places: the box, State.Threshold and the detector, which
        // stores it less one. After start-up all three must agree.
        QCOMPARE(DetectorThreshold(form), box.toInt());
        QCOMPARE(!ViewText(form.SourceRE).isEmpty(), listingShown);
        QCOMPARE(RunLengths(form), runLengths);
        // The detector holds lines only if the listing was analysed. An empty list of lengths in
        // the row therefore also stands for "not analysed".
        QCOMPARE(form.State.Detector->HasLines(), !runLengths.isEmpty());
        QCOMPARE(form.State.LineStep, lineStep);
        // The start-up run writes no status text and shows no box.
        QCOMPARE(form.StatusText(), std::string());
        QVERIFY(f.dialogs.messages.empty());
        QVERIFY(f.dialogs.errors.empty());
    }

    void startupShowsTheListingRenumbered() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%falling.txt%"}));
        f.Activate();
        // The listing is numbered 1 to 4 in front of the numbers it already had, and those are
        // padded to the width of the widest, 10. The last line, "2 D", becomes "02 D" and is shown
        // as "4 02 D".
        QCOMPARE(form.SourceRE->RowText(0), QString("1 10 A"));
        QCOMPARE(form.SourceRE->RowText(3), QString("4 02 D"));
        // Loading the same file reads the numbers before the space and analyses it.
        f.dialogs.openAnswers.push_back(f.Path("falling.txt"));
        form.LoadButtonClick();
        // The step was 0 after the start-up run, as the matching row in startup_data shows. Load
        // reads the new numbers 1, 2, 3, 4 instead, finds a step of 1 and analyses the listing.
        QCOMPARE(form.State.LineStep, 1);
        QVERIFY(form.State.Detector->HasLines());
        QVERIFY(QString::fromStdString(form.StatusText()).startsWith("Processed 4 lines in "));
    }

    // The bundled example and its settings, as the README's run command
    // starts the window: analysed at once, every match at least MINLINES long.
    void bundledExampleAtStartup() {
        FormFixture f;
        QFile ini(TWINSCOPE_SOURCE_DIR "/resources/settings/c-like.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        f.settings = ini.readAll().toStdString();
        TForm1& form = f.Create({"F=" TWINSCOPE_SOURCE_DIR "/resources/examples/example.c"});
        f.Activate();
        QVERIFY(f.dialogs.errors.empty());
        // The bundled settings must supply all three kinds of comment rules. One section lost or
        // misspelt in that file would leave its rule set empty.
        QVERIFY(form.WholeLineCommentRules && form.BlockCommentRules && form.AppendedCommentRules);
        const QList<int> lengths = RunLengths(form);
        QVERIFY(!lengths.isEmpty());
        for (int n : lengths) {
            // Also fails for a match line with unexpected wording, since RunLengths gives -1 for
            // it.
            QVERIFY(n >= form.State.Threshold);
        }
    }

    void settingsRulesReachTheDetector() {
        FormFixture f;
        f.settings = kCommentRules;
        TForm1& form = f.Create();
        QVERIFY(form.WholeLineCommentRules.has_value());
        QCOMPARE(form.WholeLineCommentRules->Count(), 1);
        // A kind of rule without a section in the settings stays an empty optional, not a rule set
        // with no entries. The detector then gets a null pointer for it, as the last check shows
        // for the appended rules.
        QVERIFY(!form.BlockCommentRules.has_value());
        f.Activate();
        QCOMPARE(form.ThresholdEdit->text(), QString("8"));
        // The detector points at the form's own rule set and holds no copy. The rules must
        // therefore stay in place for as long as the detector may use them.
        QCOMPARE(form.State.Detector->WholeLineMarkers, &*form.WholeLineCommentRules);
        QVERIFY(form.State.Detector->AppendedMarkers == nullptr);
    }

    void activationHappensOnce() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        const twinscope::DupDetector* detector = form.State.Detector.get();
        // The box and the match list are altered first so that a second activation would leave
        // traces: it would bring back the 5 and fill the list again from code.c.
        form.ThresholdEdit->setText("9");
        form.MatchList->Clear();
        // The focus coming back (after a dialog, say) does not activate again.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
        form.FormActivate();
        // Hiding and showing the window again produces activation by another route than the event
        // sent above, and it must have no effect either.
        form.hide();
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.State.Detector.get(), detector);
        QCOMPARE(form.ThresholdEdit->text(), QString("9"));
        QVERIFY(form.MatchLines().empty());
    }

    void startupErrorsReachTheErrorBox_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The single line is numbered and put on view before the analysis refuses it, so the
        // listing stays visible after the error. In the other row the number is rejected before
        // anything is shown.
        QTest::newRow("one non-blank line") << "only line\n\n"
                                            << "fewer than two non-blank lines"
                                            << "1 only line\n";
        QTest::newRow("number too large for 32 bits") << "99999999999 a\n2 b\n"
                                                      << "99999999999"
                                                      << "";
    }
    void startupErrorsReachTheErrorBox() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FormFixture f;
        f.WriteFile("bad.txt", content.toStdString());
        TForm1& form = f.Create(Parameters(f, {"F=%bad.txt%"}));
        f.Activate();
        // Activation shows the error itself, exactly once, and doesn't pass it on: an exception
        // leaving Activate would end this test.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        // The program goes on with what was done: the detector exists and
        // the listing may be on view.
        QVERIFY(form.State.Detector != nullptr);
        QCOMPARE(ViewText(form.SourceRE), shown.trimmed());
        QVERIFY(form.MatchLines().empty());
    }

    // --- Load and the analysis run ---

    void loadThroughTheSeamAndStatusText() {
        FormFixture f;
        // 300 lines of which 50 are blank.
        std::string text;
        for (int i = 0; i < 300; ++i) {
            text += i % 6 == 5 ? std::string("   \n") : "line " + std::to_string(i % 40) + ";\n";
        }
        f.WriteFile("300.c", text);
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("300.c"));
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        QCOMPARE(f.dialogs.openAsked, 1);
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(form.State.FileName, f.Path("300.c"));
        QCOMPARE(form.SourceLines->Count(), 250);
        QCOMPARE(form.SourceRE->RowCount(), 251);  // and the empty last one
        // Numbers are padded to the width of the highest one. With 250 lines left after the blanks
        // are dropped, the first is shown as 001.
        QCOMPARE(form.SourceRE->RowText(0), QString("001 line 0;"));
        const QString status = QString::fromStdString(form.StatusText());
        QVERIFY2(QRegularExpression("^Processed 250 lines in \\d+ milliseconds$")
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QVERIFY(!form.MatchLines().empty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void loadCancelledChangesNothing() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        const QString listing = ViewText(form.SourceRE);
        const auto lines = form.MatchLines();
        // The changed box shows that a cancelled Load doesn't take over the threshold either: the
        // form and the detector both stay at 5.
        form.ThresholdEdit->setText("9");
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);  // no answer prepared: cancelled
        QCOMPARE(f.dialogs.openAsked, 1);
        QCOMPARE(ViewText(form.SourceRE), listing);
        QCOMPARE(form.MatchLines(), lines);
        QCOMPARE(form.State.Threshold, 5);
        QCOMPARE(DetectorThreshold(form), 5);
    }

    void menuLoadIsTheSameCommand() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.FileLoadMenu->trigger();
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    void thresholdBox_data() {
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<bool>("viaLoad");  // else as the multi-file run does it
        QTest::addColumn<QString>("box");
        // The two expected values differ where the number in the box is refused. After a run, the
        // detector then falls back to 3 while State.Threshold keeps its earlier 5. If the detector
        // has no lines yet, both stay at 5.
        QTest::addColumn<int>("detectorThreshold");
        QTest::addColumn<int>("threshold");
        QTest::newRow("Load, 7") << false << true << "7" << 7 << 7;
        QTest::newRow("Load, 7 after a run") << true << true << "7" << 7 << 7;
        QTest::newRow("Load, 1 after a run") << true << true << "1" << 3 << 5;
        QTest::newRow("Load, empty after a run") << true << true << "" << 3 << 5;
        QTest::newRow("Load, not a number after a run") << true << true << "7a" << 3 << 5;
        // A leading dollar sign marks a hexadecimal number, so $C is read as 12. In contrast, "7a"
        // isn't accepted as a number, nor is its leading 7 used.
        QTest::newRow("Load, hexadecimal $C") << true << true << "$C" << 12 << 12;
        QTest::newRow("Load, empty, detector without lines") << false << true << "" << 5 << 5;
        QTest::newRow("Load, 1, detector without lines") << false << true << "1" << 5 << 5;
        // Only Load writes the number from the box to State.Threshold. A run started directly
        // through RunAnalysis passes the 9 to the detector alone, and does that only if the
        // detector already has lines, as the last row shows.
        QTest::newRow("multi-file, 9 after a run") << true << false << "9" << 9 << 5;
        QTest::newRow("multi-file, not a number after a run") << true << false << "abc" << 3 << 5;
        QTest::newRow("multi-file, 9, detector without lines") << false << false << "9" << 5 << 5;
    }
    void thresholdBox() {
        QFETCH(bool, earlierRun);
        QFETCH(bool, viaLoad);
        QFETCH(QString, box);
        QFETCH(int, detectorThreshold);
        QFETCH(int, threshold);
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        f.Activate();
        if (earlierRun) {
            f.dialogs.openAnswers.push_back(f.Path("code.c"));
            form.LoadButtonClick();
            QVERIFY(form.State.Detector->HasLines());
            // Confirms the starting point, so that the 3 expected in several rows can only come
            // from the second run.
            QCOMPARE(DetectorThreshold(form), 5);
        }
        form.ThresholdEdit->setText(box);
        if (viaLoad) {
            f.dialogs.openAnswers.push_back(f.Path("code.c"));
            form.LoadButtonClick();
        } else {
            // Calls RunAnalysis without going through Load, so the box is handled only by what
            // RunAnalysis does itself. SourceLines is an optional and needs a list before the file
            // can be read into it.
            form.SourceLines.emplace();
            form.SourceLines->LoadFromFile(f.Path("code.c"));
            form.RunAnalysis(*form.SourceLines);
        }
        QCOMPARE(DetectorThreshold(form), detectorThreshold);
        QCOMPARE(form.State.Threshold, threshold);
        QVERIFY(f.dialogs.errors.empty());
    }

    void lineStep_data() {
        QTest::addColumn<QString>("content");
        // The step is the difference between the numbers of the first two lines: 10 and 21 give
        // 11, whatever the third line says. Of the steps in these rows, 1 and 10 lead to an
        // analysis, while 11, 100 and -2 don't.
        QTest::addColumn<int>("lineStep");
        QTest::addColumn<bool>("analysed");
        QTest::newRow("10, 20, 30") << "10 a\n20 b\n30 c\n40 d\n" << 10 << true;
        QTest::newRow("100, 200") << "100 a\n200 b\n300 c\n" << 100 << false;
        QTest::newRow("10, 21") << "10 a\n21 b\n30 c\n" << 11 << false;
        // The leading numbers fall, so the listing is renumbered to "1 20 A" and "2 10 B". Reading
        // the numbers before the space gives 1 and 2, hence a step of 1.
        QTest::newRow("renumbered 20 A, 10 B: read before the space") << "20 A\n10 B\n"
                                                                      << 1 << true;
        QTest::newRow("indented first line, unnumbered") << "    first\nsecond\nthird\n"
                                                         << -2 << false;
    }
    void lineStep() {
        QFETCH(QString, content);
        QFETCH(int, lineStep);
        QFETCH(bool, analysed);
        FormFixture f;
        f.WriteFile("in.txt", content.toStdString());
        TForm1& form = f.Create();
        f.Activate();
        form.SetStatusText("before");
        // The status text and the disabled button act as markers. A completed run replaces the
        // text and enables the button, and a run that stops at the line step leaves both alone.
        form.SplitVertButton->setEnabled(false);
        f.dialogs.openAnswers.push_back(f.Path("in.txt"));
        form.LoadButtonClick();
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(form.State.LineStep, lineStep);
        QCOMPARE(form.State.Detector->HasLines(), analysed);
        QVERIFY(!ViewText(form.SourceRE).isEmpty());
        // A run that stops at the line step changes neither the status text
        // nor the split commands.
        QCOMPARE(form.StatusText() == "before", !analysed);
        QCOMPARE(form.SplitVertButton->isEnabled(), analysed);
    }

    // Commands driven by code before the first activation still run with a
    // usable detector.
    void runBeforeActivation() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        // The detector is normally created at activation, so RunAnalysis has to create one here.
        // It gets the default threshold of 5, which is why the 6-line block is found too.
        QVERIFY(!form.Activated());
        form.SourceLines.emplace();
        form.SourceLines->LoadFromFile(f.Path("code.c"));
        form.RunAnalysis(*form.SourceLines);
        QCOMPARE(DetectorThreshold(form), 5);
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    void warningWhenTheViewHoldsMoreLinesThanTheListing() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        // A line break inside an entry makes two view lines of one listing line.
        form.SourceLines.emplace();
        // The carriage return gives the view one row more than the listing has entries. The
        // entries already carry the numbers 1, 2 and 3, so the line step is 1 and the run
        // continues past the warning to the analysis.
        form.SourceLines->Append("1 alpha\rbeta");
        form.SourceLines->Append("2 gamma");
        form.SourceLines->Append("3 delta");
        form.RunAnalysis(*form.SourceLines);
        QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(f.dialogs.messages[0].caption, std::string("WARNING"));
        QCOMPARE(f.dialogs.messages[0].text,
                 std::string("Text contains some long lines which have wrapped and\r\n"
                             "created some additional lines in the rich edit control.\r\n"
                             "When jumping to the display of matched blocks of text,\r\n"
                             "the colouring may in some cases be incorrectly offset."));
        // The run goes on after it.
        QVERIFY(QString::fromStdString(form.StatusText()).startsWith("Processed 3 lines in "));
    }

    void noWarningForAnOrdinaryListing() {
        FormFixture f;
        f.WriteFile("wide.txt",
                    std::string(5000, 'w') + "\nshort\n" + std::string(3000, 'v') + "\n");
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("wide.txt"));
        form.LoadButtonClick();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(form.SourceRE->RowCount(), 4);
    }

    void loadLeavesTheSplitAndMultiFile() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        f.Activate();
        // The split and the multi-file state are set by hand instead of through their commands.
        // Load must therefore reset every flag and every control itself, whichever way the state
        // came about.
        form.State.SplitShown = true;
        form.State.VerticalSplit = true;
        form.MultiFile = true;
        form.SourceRE->hide();
        form.RE1->show();
        form.RE2->show();
        form.VScrollBar->show();
        form.Label1->show();
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        QVERIFY(!form.State.SplitShown);
        QVERIFY(!form.State.VerticalSplit);
        QVERIFY(!form.MultiFile);
        QVERIFY(form.SourceRE->isVisibleTo(&form));
        QVERIFY(!form.RE1->isVisibleTo(&form));
        QVERIFY(!form.RE2->isVisibleTo(&form));
        QVERIFY(!form.VScrollBar->isVisibleTo(&form));
        QVERIFY(!form.Label1->isVisibleTo(&form));
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    // Mended: a listing of nothing but comments used to end the program.
    void emptyTranslatedListCompletesTheRun() {
        FormFixture f;
        f.settings = kCommentRules;
        f.WriteFile("comments.c", "# one\n# two\n\n# three\n");
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        f.Activate();
        // A match line left from before must go even though the run compares nothing. Otherwise
        // the list would offer a match that doesn't belong to the listing on view.
        form.MatchList->SetLines({"Matched 9 executable lines starting at 1 and 20"});
        f.dialogs.openAnswers.push_back(f.Path("comments.c"));
        form.LoadButtonClick();
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(form.MatchLines().empty());
        QVERIFY(!form.State.Detector->HasLines());
        const QString status = QString::fromStdString(form.StatusText());
        // The count is of listing lines, not of compared ones. The blank line is dropped and the
        // three comment lines remain, so the text says 3 although no executable line is left.
        QVERIFY2(QRegularExpression("^Processed 3 lines in \\d+ milliseconds\\. No executable "
                                    "lines remain, so nothing was compared\\.$")
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QVERIFY(form.SplitVertButton->isEnabled());
        // The window goes on: the next Load analyses as usual.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        QCOMPARE(RunLengths(form), QList<int>({14}));  // threshold 8 from the settings
    }

    // A run that left no lines still counts as an earlier run: with the box
    // below 2 the next run resets the detector to 3, as after any run.
    void runAfterAnEmptyRunResetsTheThreshold() {
        FormFixture f;
        f.settings = kCommentRules;
        f.WriteFile("comments.c", "# one\n# two\n\n# three\n");
        WriteStandardFiles(f);
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("comments.c"));
        form.LoadButtonClick();
        QVERIFY(!form.State.Detector->HasLines());
        // The stored 7 is the 8 from the settings less one. The empty run hasn't changed it.
        QCOMPARE(form.State.Detector->ThresholdLess1, 7);
        form.ThresholdEdit->setText("1");
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        // The stored 2 means a threshold of 3. HasLines() is false after the empty run, so it
        // can't be what tells the form that a run took place: judged by that alone, the detector
        // would have kept its 8, like the rows without lines in thresholdBox_data.
        QCOMPARE(form.State.Detector->ThresholdLess1, 2);
        QCOMPARE(form.State.Threshold, 8);
    }

    // --- Errors at the top level ---

    void loadErrorsReachTheErrorBox_data() {
        QTest::addColumn<QString>("file");  // written unless it starts with "missing"
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file cannot be opened") << "missing.txt"
                                               << ""
                                               << "Cannot open %path%: No such file or directory"
                                               << "";
        // Opening a folder as a file must fail like a missing file. Only the start of the message
        // is compared, because the system's reason can differ from the one in the row above.
        QTest::newRow("a folder") << "missing-folder"
                                  << ""
                                  << "Cannot open %path%"
                                  << "";
        // The line appears as "1 only" although the run fails: the listing is numbered and shown
        // before the lack of a second line is reported.
        QTest::newRow("one non-blank line") << "one.txt"
                                            << "\n\nonly\n"
                                            << "The listing has fewer than two non-blank lines"
                                            << "1 only";
        QTest::newRow("empty file") << "empty.txt"
                                    << ""
                                    << "The listing has fewer than two non-blank lines"
                                    << "";
        // 4294967296 is 2 to the power of 32, the first value that doesn't fit into 32 bits. The
        // view stays empty, so the numbers are checked before the listing is shown.
        QTest::newRow("number too large") << "big.txt"
                                          << "4294967296 a\n2 b\n"
                                          << "4294967296"
                                          << "";
    }
    void loadErrorsReachTheErrorBox() {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FormFixture f;
        WriteStandardFiles(f);
        const std::string path = f.Path(file.toStdString());
        // The folder's name begins with "missing" so that no file is written in its place. It is
        // created here, so the error comes from its being a folder and not from its absence.
        if (file == "missing-folder") {
            QVERIFY(QDir(f.dir.path()).mkdir(file));
        } else if (!file.startsWith("missing")) {
            f.WriteFile(file.toStdString(), content.toStdString());
        }
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        // The window starts with a listing and matches on view. The checks after the error can
        // then prove that the failed Load removed the old contents, so that nothing from code.c is
        // left beside the new file's error.
        QVERIFY(!form.MatchLines().empty());
        form.SetStatusText("before");
        f.dialogs.openAnswers.push_back(path);
        // Through the event loop's dispatch, as a user's click.
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        message.replace("%path%", QString::fromStdString(path));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(ViewText(form.SourceRE), shown);
        QVERIFY(form.MatchLines().empty());
        QCOMPARE(form.StatusText(), std::string("before"));
        // And the window goes on.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        // The count is still one, so the second Load raised no error of its own and the first
        // wasn't reported twice.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    void handlerErrorsAreRaisedToTheCaller() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("nothing-here.txt"));
        // Called directly, the handler lets the LoadError through. The error box belongs to the
        // level above, which is why the tests that expect a box send a mouse click instead.
        QVERIFY_THROWS_EXCEPTION(twinscope::LoadError, form.LoadButtonClick());
        // The cursor has to be restored while the exception passes through the handler, since no
        // code after the failing call gets to run.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void applicationCatchesWhatEscapesAHandler_data() {
        QTest::addColumn<int>("kind");
        // Decides where the error belongs. A receiver that is a child of the form has the message
        // shown through that form's dialogs. One without a parent has no window to turn to, so the
        // form's dialogs must record nothing.
        QTest::addColumn<bool>("insideTheWindow");
        QTest::addColumn<QString>("message");
        QTest::newRow("engine error")
            << 0 << true << "Cannot open x.txt: No such file or directory";
        QTest::newRow("other exception") << 1 << true << "Unexpected error: out of range";
        QTest::newRow("outside any window: the fallback box") << 0 << false << "";
    }
    void applicationCatchesWhatEscapesAHandler() {
        QFETCH(int, kind);
        QFETCH(bool, insideTheWindow);
        QFETCH(QString, message);
        // Throws out of event() when it gets a User event, just as a faulty handler would. With
        // kind 0 it throws an engine error, whose text is shown as it is. With any other kind it
        // throws a standard exception, whose text gets a prefix.
        class Thrower : public QObject {
        public:
            Thrower(QObject* parent, int kind) : QObject(parent), kind_(kind) {}
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User) {
                    if (kind_ == 0) {
                        throw twinscope::LoadError("Cannot open x.txt: No such file or directory");
                    }
                    throw std::out_of_range("out of range");
                }
                return QObject::event(e);
            }

        private:
            int kind_;
        };
        auto* app = qobject_cast<twinscope::Application*>(QCoreApplication::instance());
        QVERIFY(app != nullptr);
        const int before = app->ErrorCount();
        FormFixture f;
        TForm1& form = f.Create();
        // Declared after the fixture, so it is destroyed first and removes itself from the form's
        // children. If the form went first, it would try to delete this object, which lives on the
        // stack.
        Thrower thrower(insideTheWindow ? static_cast<QObject*>(&form) : nullptr, kind);
        QEvent event(QEvent::User);
        // Sending the event passes through the application object's notify, where exceptions are
        // caught. The call must also return true, so the event counts as handled despite the
        // exception.
        QVERIFY(QCoreApplication::sendEvent(&thrower, &event));
        QCOMPARE(app->ErrorCount(), before + 1);
        QCOMPARE(f.dialogs.errors.size(), std::size_t(insideTheWindow ? 1 : 0));
        if (insideTheWindow) {
            QCOMPARE(QString::fromStdString(f.dialogs.errors[0]), message);
        }
    }

    void creationErrorsAreShownAndReported_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("message");
        QTest::newRow("no error") << 0 << true << "";
        QTest::newRow("engine error") << 1 << false << "Cannot open a.ini: Permission denied";
        QTest::newRow("standard exception") << 2 << false << "Unexpected error: bad thing";
        QTest::newRow("anything else")
            << 3 << false << "An unexpected error of an unknown kind occurred.";
    }
    void creationErrorsAreShownAndReported() {
        QFETCH(int, kind);
        QFETCH(bool, succeeds);
        QFETCH(QString, message);
        twinscope::guitest::FakeDialogs dialogs;
        // The return value tells the caller whether the work succeeded. After a failure, exactly
        // one message has been shown and nothing is thrown on.
        const bool result = twinscope::RunShowingErrors(dialogs, [kind] {
            switch (kind) {
                case 1:
                    throw twinscope::LoadError("Cannot open a.ini: Permission denied");
                case 2:
                    throw std::logic_error("bad thing");
                case 3:
                    // An int is not derived from std::exception and has no text to show, so this
                    // reaches the branch with the fixed message.
                    throw 42;
                default:
                    break;
            }
        });
        QCOMPARE(result, succeeds);
        QCOMPARE(dialogs.errors.size(), std::size_t(succeeds ? 0 : 1));
        if (!succeeds) {
            QCOMPARE(QString::fromStdString(dialogs.errors[0]), message);
        }
    }

    // --- Help ---

    void helpBesideTheProgram() {
        FormFixture f;
        const std::string help = f.WriteFile("Twinscope.Hlp", "<html><body>Help</body></html>");
        TForm1& form = f.Create();
        form.HelpMenu->trigger();
        QCOMPARE(f.dialogs.helpShown, std::vector<std::string>({help}));
        QVERIFY(f.dialogs.messages.empty());
    }

    void helpMissing() {
        FormFixture f;
        TForm1& form = f.Create();
        const auto candidates = form.HelpFileCandidates();
        // Beside the program, the data folder next to the program's folder,
        // the data folder the build was configured for.
        QCOMPARE(candidates.size(), std::size_t(3));
        QCOMPARE(candidates[0], f.Path("Twinscope.Hlp"));
        QCOMPARE(candidates[1],
                 QDir::cleanPath(f.dir.path() + "/../share/twinscope/Twinscope.Hlp").toStdString());
        // The third folder lies outside the fixture, so a copy of the help file there is beyond
        // the test's control. The command would then find it and show no message, and the test is
        // skipped.
        if (QFile::exists(QString::fromStdString(candidates[2]))) {
            QSKIP("Twinscope is installed on this machine");
        }
        form.HelpMenu->trigger();
        QVERIFY(f.dialogs.helpShown.empty());
        QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(f.dialogs.messages[0].caption, std::string("Help"));
        const QString text = QString::fromStdString(f.dialogs.messages[0].text);
        QVERIFY(text.contains("Twinscope.Hlp was not found"));
        // The message must name each place that was searched, so the reader can see where to put
        // the file.
        for (const std::string& candidate : candidates) {
            QVERIFY(text.contains(QString::fromStdString(candidate)));
        }
    }

    void helpInTheDataFolderBesideTheProgramsFolder() {
        FormFixture f;
        QVERIFY(QDir(f.dir.path()).mkpath("prefix/bin"));
        QVERIFY(QDir(f.dir.path()).mkpath("prefix/share/twinscope"));
        const std::string help =
            f.WriteFile("prefix/share/twinscope/Twinscope.Hlp", "<html><body>Help</body></html>");
        // The form is built directly and not through the fixture, because the program has to sit
        // in a bin folder of its own. From prefix/bin the second candidate is
        // prefix/share/twinscope/Twinscope.Hlp. Nothing lies beside the program, so the search
        // moves on to it.
        LaunchInfo launch;
        launch.programPath = f.Path("prefix/bin/twinscope");
        launch.settingsPath = "";
        TForm1 form(launch, f.dialogs);
        form.HelpMenuClick();
        QCOMPARE(f.dialogs.helpShown, std::vector<std::string>({help}));
    }

    void helpViewerShowsTheBundledFile() {
        twinscope::HelpViewer viewer;
        viewer.ShowFile(TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp");
        const QString text = viewer.Browser()->toPlainText();
        // Ties the help text to the program: the settings sections, the parameters and the
        // commands must each be mentioned. Only the visible text is searched, not the markup.
        for (const char* part : {"Twinscope", "[CONFIG]", "MINLINES", "WholeLineComment", "T=12",
                                 "F=", "Save Report", "Split Vertical", "twinscope-cli"}) {
            QVERIFY2(text.contains(part), part);
        }
        QVERIFY_THROWS_EXCEPTION(twinscope::LoadError, viewer.ShowFile("/no/such/Twinscope.Hlp"));
    }

    void standardHelpViewerIsOneWindowOwnedByTheMainWindow() {
        twinscope::StandardDialogs dialogs;
        QWidget owner;
        const std::string path = TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp";
        dialogs.ShowHelp(&owner, path);
        const auto viewers = owner.findChildren<twinscope::HelpViewer*>();
        QCOMPARE(viewers.size(), 1);
        QVERIFY(viewers[0]->isVisible());
        // The viewer is a child of the owner and still a window of its own. It is destroyed along
        // with its owner, but it isn't drawn inside it.
        QVERIFY(viewers[0]->isWindow());
        QVERIFY(viewers[0]->Browser()->toPlainText().contains("The settings file"));
        dialogs.ShowHelp(&owner, path);
        // A second request for help must use the existing viewer again. A new one for each request
        // would add up, since each would live as long as the owner.
        QCOMPARE(owner.findChildren<twinscope::HelpViewer*>().size(), 1);
    }

    // --- Exit and close ---

    void exitReleasesWhatTheWindowOwns_data() {
        QTest::addColumn<bool>("viaExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("closing the window") << false;
    }
    void exitReleasesWhatTheWindowOwns() {
        QFETCH(bool, viaExit);
        FormFixture f;
        f.settings = kCommentRules;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        // Nothing in this test fills the file list, so it is created by hand. Without that, the
        // check that it has been released would pass for a list that never existed.
        form.FileList.emplace();
        QVERIFY(form.SourceLines && form.State.Detector && form.WholeLineCommentRules);
        if (viaExit) {
            form.FileExitMenu->trigger();
        } else {
            form.close();
        }
        QVERIFY(!form.isVisible());
        QVERIFY(!form.SourceLines);
        // The detector points into the comment rules, as settingsRulesReachTheDetector shows, so
        // the two have to go together. A detector left over after closing would refer to rules
        // that no longer exist.
        QVERIFY(!form.State.Detector);
        QVERIFY(!form.FileList);
        QVERIFY(!form.WholeLineCommentRules);
        QVERIFY(!form.BlockCommentRules && !form.AppendedCommentRules);
    }

    // The help viewer is a window of the main window's own: it does not keep
    // the program alive once the main window has closed.
    void exitEndsTheProgram_data() {
        QTest::addColumn<bool>("helpOpen");
        QTest::newRow("help closed") << false;
        QTest::newRow("help open") << true;
    }
    void exitEndsTheProgram() {
        QFETCH(bool, helpOpen);
        FormFixture f;
        f.WriteFile("Twinscope.Hlp", "<html><body>Help</body></html>");
        // Uses the real dialogs, because the viewer must be a real window for the test to mean
        // anything. They are declared before the form and so outlive it.
        twinscope::StandardDialogs dialogs;
        LaunchInfo launch;
        launch.programPath = f.Path("twinscope");
        launch.settingsPath = "";
        TForm1 form(launch, dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (helpOpen) {
            form.HelpMenuClick();
            const auto* viewer = form.findChild<twinscope::HelpViewer*>();
            QVERIFY(viewer != nullptr && viewer->isVisible());
        }

        // Exit from inside the program's event loop; a stuck loop is ended by
        // the guard after a generous time and the test fails.
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&guardFired] {
            guardFired = true;
            // The exit code 3 sets a loop ended by the guard apart from a normal end, which gives
            // 0.
            QCoreApplication::exit(3);
        });
        guard.start(10000);
        // Fires once the event loop is running. Triggering Exit before exec() would close the
        // window too early, and the loop would then start with nothing left to end it.
        QTimer::singleShot(0, form.FileExitMenu, &QAction::trigger);
        // Switched on only around exec(), so that closing the last window ends the loop. It is
        // switched off again before the checks, because a failing check returns at once and would
        // leave it on for the tests that follow.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        const int status = QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(!guardFired);
        QCOMPARE(status, 0);
        QVERIFY(!form.isVisible());
    }

    // --- A picture for people to look at (not compared) ---

    void screenshotAfterARun() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        // The start-up run writes no status text, so the file is loaded again for the picture to
        // show the "Processed" line too.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        form.DupListBox->setCurrentIndex(form.MatchList->index(0));
        const QString folder = TWINSCOPE_BINARY_DIR "/screenshots";
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/main-window.png";
        QVERIFY(form.grab().save(file));
        qInfo("screenshot: %s", qPrintable(file));
    }
};

TWINSCOPE_GUI_TEST(MainWindowTest);

#include "MainWindowTest.moc"
