// The classes browser of a folder run: the filter, the copies of a class and
// the choice of copy for each pane with the colouring that follows, the
// tokens that differ in a run by shapes, the editor and the place on the
// clipboard, and what assistive technology reads of the rows.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/ClassesBrowser.h"
#include "app/gui/ClassesView.h"
#include "app/gui/CopiesCode.h"
#include "app/gui/CopyPanes.h"
#include "app/gui/CopyTokens.h"
#include "app/gui/EditorLauncher.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingAccessible.h"
#include "app/gui/ListingView.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/support/GitFixture.h"

using twinscope::ScopedEnvironment;
using twinscope::guitest::FormFixture;
using twinscope::guitest::Joined;
using twinscope::guitest::kLongBlock;
using twinscope::guitest::kOtherLongBlock;
using twinscope::guitest::Lines;

namespace {

// The first long block in three files, the other in two, among lines and
// blank lines of their own, so that rows of the panes (non-blank lines) are
// not the files' physical lines.
std::string WriteTree(FormFixture& f) {
    f.WriteFile("tree/src/a.c", Lines(Joined({{"int a_only = 1;", "", ""}, kLongBlock})));
    f.WriteFile("tree/src/b.c",
                Lines(Joined({kOtherLongBlock, {"", "int b_mid = 2;", ""}, kLongBlock})));
    f.WriteFile("tree/src/lib/c.c", Lines(Joined({{"", "int c_head = 4;"}, kLongBlock})));
    f.WriteFile("tree/src/d.c", Lines(Joined({{"int d_head = 5;", ""}, kOtherLongBlock})));
    return f.Path("tree");
}

// The first block again with "total" renamed: a class only by shapes.
std::string WriteRenamedTree(FormFixture& f) {
    std::vector<std::string> renamed = kLongBlock;
    for (std::string& line : renamed) {
        // The search starts again at the beginning of the line after each replacement. It ends
        // because "sum" does not contain "total"; a new name that did would loop for good.
        for (std::size_t at; (at = line.find("total")) != std::string::npos;) {
            line.replace(at, 5, "sum");
        }
    }
    f.WriteFile("shapes/x.c", Lines(kLongBlock));
    f.WriteFile("shapes/y.c", Lines(Joined({{"int y_head = 1;"}, renamed})));
    return f.Path("shapes");
}

// The window showing the analysis of folder, as when its run finishes.
void ShowRun(FormFixture& f, const std::string& folder, bool shape) {
    // The analysis runs right here, in the calling thread, and its result is handed over by
    // emitting the signal by hand. Tests thus need no waiting for a worker; processEvents delivers
    // what was queued meanwhile.
    twinscope::FolderRequest request;
    request.folder = folder;
    request.shape = shape;
    auto analysis =
        std::make_shared<const twinscope::FolderAnalysis>(twinscope::AnalyseFolder(request));
    emit f.form->Folder->Finished(analysis);
    QCoreApplication::processEvents();
}

// The window made and showing the run of folder; its classes browser.
twinscope::ClassesBrowser& ShowInWindow(FormFixture& f, const std::string& folder, bool shape) {
    // The window has to exist and be active before the result is emitted, because the form's own
    // parts receive it.
    f.Create();
    f.Activate();
    ShowRun(f, folder, shape);
    return *f.form->ClassesPanel;
}

// The class whose first copy lies in file (below the folder).
int ClassOf(const FormFixture& f, const QString& file) {
    // The index found is also the row in the classes list, and callers use it for both. It refers
    // to the run shown last.
    const auto& analysis = *f.form->FolderClasses;
    for (std::size_t c = 0; c < analysis.classes.size(); ++c) {
        if (twinscope::ShownFileName(analysis, analysis.classes[c].copies[0].file) == file) {
            return static_cast<int>(c);
        }
    }
    // qFatal ends the program, so no value is needed after it. A class that is not there means the
    // fixture is wrong, not that a check failed.
    qFatal("no class begins in %s", qPrintable(file));
}

// A row counts as blue by its first character alone, so a row with a renamed name further along
// still counts. The bound row + 1 leaves out the empty last row, which has no character to ask
// about.
std::vector<int> BlueRows(const twinscope::ListingView& pane) {
    std::vector<int> rows;
    for (int row = 0; row + 1 < pane.RowCount(); ++row) {
        if (pane.ColourAt(*pane.RowStart(row)) == twinscope::kCopyColour) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The rows of pane that hold these lines, in order, and the pane's file.
std::vector<int> RowsOf(const twinscope::ListingView& pane, const std::vector<std::string>& lines) {
    std::vector<int> rows;
    for (int row = 0; row < pane.RowCount(); ++row) {
        const QString text = pane.RowText(row);
        // The whole row must equal one of the lines. The result follows the order of the rows in
        // the pane, so it can be compared directly with what BlueRows returns.
        if (std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return text == line.c_str(); })) {
            rows.push_back(row);
        }
    }
    return rows;
}

// A filtered row is hidden, not removed, so count still includes it; shownOnly leaves such rows
// out.
QStringList RowTexts(const QListWidget& list, bool shownOnly) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        if (!shownOnly || !list.item(row)->isHidden()) {
            texts << list.item(row)->text();
        }
    }
    return texts;
}

// The texts that places pick out of lines.
QStringList TokenTexts(const std::vector<std::string_view>& lines,
                       const std::vector<twinscope::TokenPlace>& places) {
    // A place is a line index and a half-open byte range in that line: begin 4 and end 9 in "int
    // total" give "total".
    QStringList texts;
    for (const auto& p : places) {
        texts << QString::fromStdString(
            std::string(lines[static_cast<std::size_t>(p.line)].substr(p.begin, p.end - p.begin)));
    }
    return texts;
}

// The hue of the ink in a box of a view's picture: Qt::red, Qt::blue, or
// Qt::black for grey (anti-aliasing mixes the ink with the white ground).
QColor PaintedTint(const QImage& image, const QRectF& box) {
    int red = 0;
    int blue = 0;
    int grey = 0;
    for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y) {
        for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // White ground has equal, bright channels and adds to none of the three counts. An
            // edge pixel of red ink keeps red well above blue, so it counts as red though it is
            // not the pure colour.
            red += c.red() > c.blue() + 60 ? 1 : 0;
            blue += c.blue() > c.red() + 60 ? 1 : 0;
            grey += c.red() < 200 && std::abs(c.red() - c.blue()) < 20 ? 1 : 0;
        }
    }
    // The largest count wins. A box without ink leaves the three at 0 and comes out black, so a
    // check for red or blue fails on an empty box.
    return red > blue && red > grey ? QColor(Qt::red)
           : blue > grey            ? QColor(Qt::blue)
                                    : QColor(Qt::black);
}

// An editor that writes its arguments, one a line, to a file beside it.
struct RecordingEditor {
    // The folder is removed together with this object, so the object has to outlive both the start
    // of the editor and the call of Arguments.
    QTemporaryDir dir;
    QString script;
    QString record;
    RecordingEditor() {
        // The blank in the folder's name makes the command work only if its quotes are understood,
        // as in VISUAL="…/an editor/record.sh".
        QDir(dir.path()).mkpath("an editor");
        script = dir.path() + "/an editor/record.sh";
        record = dir.path() + "/arguments";
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the editor");
        }
        // The script writes to a second name and then renames it, so the record appears complete
        // or not at all. Arguments waits for the file to exist and would otherwise be able to read
        // half of it.
        file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                    ".tmp' && mv '" + record + ".tmp' '" + record + "'\n")
                       .toUtf8());
        file.close();
        // Set after the file is closed and so written out. Without the owner's execute right the
        // script could not be started as a program.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    // The arguments it was started with, once it has run.
    QStringList Arguments() const {
        QFile file(record);
        // The editor is a process of its own and may finish later than the call that started it,
        // hence the wait of up to ten seconds. If it fails, the text returned shows up in the
        // caller's comparison.
        if (!QTest::qWaitFor([&] { return file.exists(); }, 10000) ||
            !file.open(QIODevice::ReadOnly)) {
            return {"(the editor did not run)"};
        }
        // Each argument ends in a break, so the split leaves an empty item after the last:
        // "+42\npath\n" gives three parts, of which the third is dropped.
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }
};

// Stands in for the desktop: records the files it is asked to open.
class DesktopStandIn : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Called by name: the handler is registered with the string "Open", so renaming this slot
    // breaks the test without an error from the compiler.
    void Open(const QUrl& url) { opened << url; }
};

}  // namespace

// Qt Test pairs the slots by name: one ending in _data fills a table, and the slot without that
// ending runs once for each row of it.
class ClassesBrowserTest : public QObject {
    Q_OBJECT

private slots:
    // The classes are told apart by their number of copies: 3 for the first long block, 2 for the
    // other. A result of {2} thus means that only the class with print_line passed.
    void filterShowsTheClassesThatHoldTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("copies");  // of each class shown, in order
        QTest::newRow("empty") << "" << QList<int>{3, 2};
        QTest::newRow("a folder of one copy") << "lib/" << QList<int>{3};
        QTest::newRow("path in another case") << "LIB/C.C" << QList<int>{3};
        QTest::newRow("every path") << "src/" << QList<int>{3, 2};
        QTest::newRow("code") << "print_line" << QList<int>{2};
        QTest::newRow("code in another case") << "PRINT_LINE(TABLE" << QList<int>{2};
        QTest::newRow("code of the other") << "int total =" << QList<int>{3};
        // The name stands in a.c, but before the block. The filter looks at paths and at the code
        // inside the copies, so this finds nothing.
        QTest::newRow("code outside the copies") << "a_only" << QList<int>{};
        QTest::newRow("nothing") << "no such text" << QList<int>{};
    }
    void filterShowsTheClassesThatHoldTheText() {
        QFETCH(QString, text);
        QFETCH(QList<int>, copies);
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, false);
        QCOMPARE(browser.Classes()->count(), 2);
        browser.FilterBox()->setText(text);
        QList<int> shown;
        // The list's rows and the analysis's classes share their index, also under a filter,
        // because hidden rows keep their place.
        for (int row = 0; row < browser.Classes()->count(); ++row) {
            if (!browser.Classes()->item(row)->isHidden()) {
                shown << static_cast<int>(
                    f.form->FolderClasses->classes[static_cast<std::size_t>(row)].copies.size());
            }
        }
        QCOMPARE(shown, copies);
        QCOMPARE(browser.ShownClassCount(), copies.size());
    }

    // The filter searches the code the run read on its worker thread, never
    // the files: deleted since, they still pass by their code, and code that
    // only the analysis holds passes too; an analysis without code passes
    // by its paths only.
    void filterSearchesTheRunsCodeNotTheFiles() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        f.Create();
        f.Activate();
        twinscope::FolderRequest request;
        request.folder = folder;
        const twinscope::FolderAnalysis analysis = twinscope::AnalyseFolder(request);
        // The code is parallel to the classes, one text for each, which is what lets the test
        // index both with the same number.
        QCOMPARE(analysis.code.size(), analysis.classes.size());
        // Deleted after the analysis and before anything is shown, so whatever the filter finds
        // below cannot come from the disk.
        QVERIFY(QDir(QString::fromStdString(folder)).removeRecursively());
        // Shows a given analysis and returns the rows that pass the text. The text is set after
        // the run is shown, since a new run empties the filter.
        const auto show = [&f](const twinscope::FolderAnalysis& shown, const QString& text) {
            emit f.form->Folder->Finished(std::make_shared<const twinscope::FolderAnalysis>(shown));
            QCoreApplication::processEvents();
            f.form->ClassesPanel->FilterBox()->setText(text);
            QList<int> passed;
            for (int row = 0; row < f.form->ClassesList->count(); ++row) {
                if (!f.form->ClassesList->item(row)->isHidden()) {
                    passed << row;
                }
            }
            return passed;
        };
        // Finds the class by its code in the case it was written in. The filter is then asked in
        // capitals, so the two checks do not rest on the same comparison.
        const int second = [&analysis] {
            for (std::size_t c = 0; c < analysis.classes.size(); ++c) {
                if (analysis.code[c].contains("print_line(table")) {
                    return static_cast<int>(c);
                }
            }
            return -1;
        }();
        QVERIFY(second >= 0);
        QCOMPARE(show(analysis, "PRINT_LINE"), QList<int>{second});

        // A changed copy of the result. The text put in for class 0 stands in no file, so finding
        // it proves that the filter reads the analysis.
        twinscope::FolderAnalysis handMade = analysis;
        handMade.code[0] = "held by the analysis alone\n";
        QCOMPARE(show(handMade, "by the ANALYSIS"), QList<int>{0});
        // Now code has no entries while classes still has them. The filter has to cope with that,
        // and by paths it still finds the class of three copies under "lib/".
        handMade.code.clear();
        QCOMPARE(show(handMade, "print_line"), QList<int>{});
        QCOMPARE(show(handMade, "lib/"), QList<int>{ClassOf(f, "src/a.c")});
    }

    // The copies' code in a bounded amount, each class's a start of its
    // whole code; given up once cancelled.
    void copiesCodeIsBoundedAndCancellable() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::FolderRequest request;
        request.folder = folder;
        const twinscope::FolderAnalysis analysis = twinscope::AnalyseFolder(request);
        const std::vector<QString> whole = twinscope::ReadCopiesCode(analysis);
        // The run must hold just what this function returns without a limit, since the filter
        // works on the run's own copy.
        QVERIFY(whole == analysis.code);
        qsizetype total = 0;
        for (const QString& code : whole) {
            QVERIFY(code.endsWith('\n'));
            total += code.size();
        }
        // Half of what there is, so the limit has to cut something; a limit above the total would
        // prove nothing.
        const auto cap = static_cast<std::size_t>(total / 2);
        const std::vector<QString> bounded = twinscope::ReadCopiesCode(analysis, {}, cap);
        QCOMPARE(bounded.size(), whole.size());
        qsizetype kept = 0;
        for (std::size_t c = 0; c < whole.size(); ++c) {
            // A cut text must still be a beginning of the full one. It may be empty for a class
            // that the limit left no room for; the sum below makes sure that something was kept.
            QVERIFY(whole[c].startsWith(bounded[c]));
            kept += bounded[c].size();
        }
        QVERIFY(kept > 0 && static_cast<std::size_t>(kept) <= cap);
        bool cancelled = false;
        try {
            // The function asks whether to stop and is told yes at once. It answers by throwing,
            // not by returning part of the code.
            twinscope::ReadCopiesCode(analysis, [] { return true; });
        } catch (const twinscope::FolderRunCancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
    }

    void filterKeysAndAHiddenSelection() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, false);
        f.form->activateWindow();
        browser.Classes()->setFocus();
        // Focus can arrive later than the call that asks for it, so this waits; the key press that
        // follows is meant for a focused list.
        QTRY_VERIFY(browser.Classes()->hasFocus());
        QTest::keyClick(browser.Classes(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(browser.FilterBox()->hasFocus());
        QTest::keyClicks(browser.FilterBox(), "lib/");
        QCOMPARE(browser.ShownClassCount(), 1);
        // Down: the first class that passed, selected, its copies listed.
        QTest::keyClick(browser.FilterBox(), Qt::Key_Down);
        QVERIFY(browser.Classes()->hasFocus());
        // "lib/" leaves just the class of three copies, so Down must land on that class wherever
        // it stands in the list, not simply on row 0.
        QCOMPARE(browser.SelectedClass(), ClassOf(f, "src/a.c"));
        QCOMPARE(browser.Copies()->count(), 3);
        QTest::keyClick(browser.Classes(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(browser.FilterBox()->hasFocus());
        QTest::keyClick(browser.FilterBox(), Qt::Key_Escape);
        QCOMPARE(browser.FilterBox()->text(), QString());
        QCOMPARE(browser.ShownClassCount(), 2);

        // A selected class that the filter hides is selected no longer.
        const int second = ClassOf(f, "src/b.c");  // the class of two copies
        // Selected while both classes show, so that the next filter has a selection to hide:
        // "lib/" is in no path of this class.
        browser.Classes()->setCurrentRow(second);
        QCOMPARE(browser.Copies()->count(), 2);
        browser.FilterBox()->setText("lib/");
        // With the class gone from view its copies go as well; otherwise a key in the copies list
        // would act on a class that cannot be seen.
        QCOMPARE(browser.SelectedClass(), -1);
        QCOMPARE(browser.Copies()->count(), 0);
        // A new run starts unfiltered.
        ShowRun(f, folder, false);
        QCOMPARE(browser.FilterBox()->text(), QString());
        QCOMPARE(browser.ShownClassCount(), 2);
    }

    void eachPaneShowsTheCopyChosenForIt() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, false);
        const int row = ClassOf(f, "src/a.c");
        // A reference into the run that the form holds. No other run is shown in this test, so it
        // stays valid to the end.
        const auto& clones = f.form->FolderClasses->classes[static_cast<std::size_t>(row)];
        QCOMPARE(clones.copies.size(), std::size_t(3));
        browser.Classes()->setCurrentRow(row);
        QCoreApplication::processEvents();
        // Which file a pane shows: its own first line tells.
        const auto showsFile = [](const twinscope::ListingView& pane, const char* firstLine) {
            // Blank lines are not rows, so row 0 is the first line with text. It differs among the
            // three files of this class and so identifies the file.
            return pane.RowText(0) == firstLine;
        };
        // In the order of the copies, so that a copy's number is also the index of the line to
        // expect. The middle file begins with the other block.
        const char* const firstLines[] = {"int a_only = 1;", kOtherLongBlock[0].c_str(),
                                          "int c_head = 4;"};
        // A failed QVERIFY or QCOMPARE returns from this lambda only, not from the test. That is
        // why currentTestFailed is tested after the calls; without it the test would go on with
        // panes in the wrong state.
        const auto check = [&](int first, int second) {
            QVERIFY(showsFile(*f.form->RE1, firstLines[first]));
            QVERIFY(showsFile(*f.form->RE2, firstLines[second]));
            // Exactly the block's rows are blue, wherever it lies in its file.
            QCOMPARE(BlueRows(*f.form->RE1), RowsOf(*f.form->RE1, kLongBlock));
            QCOMPARE(BlueRows(*f.form->RE2), RowsOf(*f.form->RE2, kLongBlock));
            QCOMPARE(RowsOf(*f.form->RE1, kLongBlock).size(), kLongBlock.size());
            QCOMPARE(browser.PaneCopy(0), first);
            QCOMPARE(browser.PaneCopy(1), second);
        };
        check(0, 1);
        QCOMPARE(RowTexts(*browser.Copies(), false),
                 (QStringList{"src/a.c:4-9, first pane", "src/b.c:10-15, second pane",
                              "src/lib/c.c:3-8"}));
        QVERIFY(!QTest::currentTestFailed());

        // Key 1 on the third copy: the first pane shows it.
        browser.Copies()->setFocus();
        browser.Copies()->setCurrentRow(2);
        QTest::keyClick(browser.Copies(), Qt::Key_1);
        // Only the first pane changes, from copy 0 to copy 2. The second keeps copy 1.
        check(2, 1);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(f.form->StatusText(), "src/lib/c.c:3-8 & src/b.c:10-15");
        // The second pane's copy for the second pane: the panes trade.
        browser.Copies()->setCurrentRow(2);
        browser.ShowInSecondPane->trigger();
        // Copy 2 was in the first pane and is now wanted in the second. The first takes copy 1 in
        // exchange, so the same copy does not fill both panes.
        check(1, 2);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(RowTexts(*browser.Copies(), false),
                 (QStringList{"src/a.c:4-9", "src/b.c:10-15, first pane",
                              "src/lib/c.c:3-8, second pane"}));
        // The choice stays with its class; the split commands show it again.
        browser.Classes()->setCurrentRow(ClassOf(f, "src/b.c"));
        browser.Classes()->setCurrentRow(row);
        // Leaving the class and coming back does not return to the copies 0 and 1 shown at first.
        QCOMPARE(browser.PaneCopy(0), 1);
        f.form->SplitHorizButton->click();
        QCoreApplication::processEvents();
        check(1, 2);
        QVERIFY(!QTest::currentTestFailed());
        // Both context-menu commands are on the copies list.
        QVERIFY(browser.Copies()->actions().contains(browser.ShowInFirstPane));
        QCOMPARE(browser.Copies()->contextMenuPolicy(), Qt::ActionsContextMenu);
        // No renamed tokens in a run by text.
        for (const auto* pane : {f.form->RE1, f.form->RE2}) {
            // Walks the spans instead of the rows, because BlueRows looks at first characters and
            // would miss another colour further along a line.
            for (const auto& span : pane->ColourSpans()) {
                QCOMPARE(span.colour, twinscope::kCopyColour);
            }
        }
    }

    void aGappedCopyIsColouredPieceByPiece() {
        // Both blocks one after the other, and again with a line between them.
        FormFixture f;
        f.WriteFile("gapped/x.c", Lines(Joined({kLongBlock, kOtherLongBlock})));
        f.WriteFile(
            "gapped/y.c",
            Lines(Joined(
                {{"int y_head = 1;"}, kLongBlock, {"int inserted_line = 9;"}, kOtherLongBlock})));
        twinscope::ClassesBrowser& browser = ShowInWindow(f, f.Path("gapped"), false);
        // One class of twelve lines, not two of six: the inserted line does not split the match,
        // and it is not counted in the length.
        QCOMPARE(RowTexts(*browser.Classes(), false),
                 QStringList{"12 lines, 2 copies, gapped, x.c:1-12"});
        browser.Classes()->setCurrentRow(0);
        QCoreApplication::processEvents();
        const std::vector<std::string> both = Joined({kLongBlock, kOtherLongBlock});
        QCOMPARE(BlueRows(*f.form->RE1), RowsOf(*f.form->RE1, both));
        // The two blocks touch in this file, so their colour is a single span.
        QCOMPARE(f.form->RE1->ColourSpans().size(), std::size_t(1));
        // The inserted line stays black: two stretches of blue.
        QCOMPARE(BlueRows(*f.form->RE2), RowsOf(*f.form->RE2, both));
        QCOMPARE(RowsOf(*f.form->RE2, both).size(), both.size());
        QCOMPARE(f.form->RE2->ColourSpans().size(), std::size_t(2));
    }

    void renamedTokensHaveTheirOwnColour() {
        FormFixture f;
        const std::string folder = WriteRenamedTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, true);
        QCOMPARE(browser.Classes()->count(), 1);
        // Run by shapes, the two files form one class although the text differs, and the one
        // changed name is counted as one renaming.
        QCOMPARE(browser.Classes()->item(0)->text(), "6 lines, 2 copies, 1 renamed, x.c:1-6");
        browser.Classes()->setCurrentRow(0);
        QCoreApplication::processEvents();
        QCOMPARE(
            RowTexts(*browser.Copies(), false),
            (QStringList{"x.c:1-6, first pane", "y.c:2-7, renamed total \u2192 sum, second pane"}));

        struct Expect {
            twinscope::ListingView* pane;
            int row;
            std::string changed;  // the renamed name in that pane
        };
        // The same line of code is at row 0 in x.c and at row 1 in y.c, behind its extra first
        // line.
        for (const Expect& e : {Expect{f.form->RE1, 0, "total"}, Expect{f.form->RE2, 1, "sum"}}) {
            // Row: "int total = first_value + ...", renamed in the second file.
            const int start = *e.pane->RowStart(e.row);
            const QString text = e.pane->RowText(e.row);
            const int name = static_cast<int>(text.indexOf(QString::fromStdString(e.changed)));
            // Rules out both -1, for a name that is not there, and 0. In "int total = …" the name
            // is at 4.
            QVERIFY(name > 0);
            for (int i = 0; i < static_cast<int>(e.changed.size()); ++i) {
                QCOMPARE(e.pane->ColourAt(start + name + i), twinscope::kChangedTokenColour);
            }
            // The rest of the line is the copies' blue: "int", the blank, "=",
            // the names that were kept.
            for (int i = 0; i < static_cast<int>(text.size()); ++i) {
                // Everything outside the name must be the common blue, so a span one character too
                // long on either side fails here.
                if (i < name || i >= name + static_cast<int>(e.changed.size())) {
                    QCOMPARE(e.pane->ColourAt(start + i), twinscope::kCopyColour);
                }
            }
            // Assistive technology reads the second colour.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e.pane);
            QVERIFY(iface && iface->textInterface());
            int from = 0;
            int to = 0;
            QVERIFY(iface->textInterface()
                        ->attributes(start + name, &from, &to)
                        .contains("color:rgb(204,0,0);"));
            // The range of the attributes must cover the name and nothing else: five characters
            // for "total", three for "sum".
            QCOMPARE(to - from, static_cast<int>(e.changed.size()));
            // And the view paints it so, beside the blue.
            const QImage shown = e.pane->viewport()->grab().toImage();
            QCOMPARE(PaintedTint(shown, e.pane->CharacterRect(start + name)), QColor(Qt::red));
            // Two characters before the name is the last letter of "int". The one directly before
            // it is a blank and has no ink to judge.
            QCOMPARE(PaintedTint(shown, e.pane->CharacterRect(start + name - 2)), QColor(Qt::blue));
        }
    }

    // For two pieces of code, the tokens expected to be reported on either side. The file name
    // matters only by its ending, which selects the language.
    void tokensThatDiffer_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("firstChanged");
        QTest::addColumn<QStringList>("secondChanged");
        QTest::newRow("a name and a number")
            << "a.c" << QStringList{"int total = a + 1;"} << QStringList{"int sum = a + 22;"}
            << QStringList{"total", "1"} << QStringList{"sum", "22"};
        // The numbers and words in comments differ but are not tokens, so the second lines both
        // read z = 3; and just x and y remain.
        QTest::newRow("comments give no tokens")
            << "a.c" << QStringList{"x = 1; // total = 2", "/* y */ z = 3;"}
            << QStringList{"y = 1; /* other */", "z = 3; // w"} << QStringList{"x"}
            << QStringList{"y"};
        // A literal is one token, quotes included, so it is reported whole. The name total after
        // it is the same on both sides and is left out.
        QTest::newRow("a literal, a name in a literal unchanged")
            << "a.py" << QStringList{"print('total', total)"}
            << QStringList{"print(\"sum\", total)"} << QStringList{"'total'"}
            << QStringList{"\"sum\""};
        QTest::newRow("keywords in any case")
            << "a.pas" << QStringList{"BEGIN x := 1; END;"} << QStringList{"begin y := 1; end;"}
            << QStringList{"x"} << QStringList{"y"};
        // The blank line gives no tokens, so d on the third line is paired with e on the second.
        // Tokens are matched by their order, not by line number.
        QTest::newRow("a later line")
            << "a.c" << QStringList{"a = b;", "", "c = d;"} << QStringList{"a = b;", "c = e;"}
            << QStringList{"d"} << QStringList{"e"};
        // b and c are still paired. After them comes a semicolon on one side and a plus on the
        // other, so the comparison stops, and x against y on the next line is not reported.
        QTest::newRow("no longer one shape: nothing after")
            << "a.c" << QStringList{"a = b;", "x = 1;"} << QStringList{"a = c + d;", "y = 1;"}
            << QStringList{"b"} << QStringList{"c"};
        QTest::newRow("equal") << "a.go" << QStringList{"x := f(1)"} << QStringList{"x := f(1)"}
                               << QStringList{} << QStringList{};
    }
    void tokensThatDiffer() {
        QFETCH(QString, file);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, firstChanged);
        QFETCH(QStringList, secondChanged);
        const auto language = twinscope::ShapeLanguageForFile(file.toStdString());
        QVERIFY(language);
        const auto syntax = twinscope::ShapeSyntax::Of(*language);
        // Owns the strings that the views below point into, so it has to live as long as they do.
        std::vector<std::string> keep;
        const auto views = [&keep](const QStringList& lines) {
            std::vector<std::string_view> out;
            for (const QString& line : lines) {
                keep.push_back(line.toStdString());
            }
            // Starts at the first line just added, so the second call returns the second text
            // alone and not the lines of both.
            for (std::size_t i = keep.size() - static_cast<std::size_t>(lines.size());
                 i < keep.size(); ++i) {
                out.push_back(keep[i]);
            }
            return out;
        };
        // Room for both texts before the first view is made. If the vector grew during the second
        // call, its strings would move and the views of the first text could point to freed
        // memory.
        keep.reserve(static_cast<std::size_t>(first.size() + second.size()));
        const std::vector<std::string_view> a = views(first);
        const std::vector<std::string_view> b = views(second);
        const twinscope::DifferingTokens differing =
            twinscope::TokensThatDiffer(a, syntax, b, syntax);
        QCOMPARE(TokenTexts(a, differing.first), firstChanged);
        QCOMPARE(TokenTexts(b, differing.second), secondChanged);
    }

    void editorCommand_data() {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("command");  // program, then arguments; empty: none
        const QString path = "/src/my file.c";
        // VISUAL goes before EDITOR when both are set. The line is passed as +12 ahead of the
        // path.
        QTest::newRow("visual") << "vi"
                                << "ed" << QStringList{"vi", "+12", path};
        QTest::newRow("editor without visual")
            << ""
            << "emacs -nw" << QStringList{"emacs", "-nw", "+12", path};
        // A variable of blanks counts as not set, so the choice falls to EDITOR.
        QTest::newRow("blank visual") << "  "
                                      << "ed" << QStringList{"ed", "+12", path};
        // Quotes group words and are then taken off: the program is /opt/my editor/ed, and "a b"
        // stays one argument.
        QTest::newRow("quoted program")
            << "\"/opt/my editor/ed\" --wait \"a b\""
            << "" << QStringList{"/opt/my editor/ed", "--wait", "a b", "+12", path};
        QTest::newRow("neither") << ""
                                 << "" << QStringList{};
    }
    void editorCommand() {
        QFETCH(QString, visual);
        QFETCH(QString, editor);
        QFETCH(QStringList, command);
        const auto got = twinscope::EditorCommandFor(visual, editor, "/src/my file.c", 12);
        // An empty list in the table stands for no command, so having a value and having an
        // expected list must agree.
        QCOMPARE(got.has_value(), !command.isEmpty());
        if (got) {
            QCOMPARE(QStringList{got->program} + got->arguments, command);
        }
    }

    void editorGetsTheLineAndThePathIntact_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << "/tmp/a folder/with  two blanks.c";
        // A name that looks like an option must still arrive unchanged as the last argument.
        QTest::newRow("a leading dash") << "-rf.c";
        // If the command went through a shell, $HOME would be replaced and the quotes would be
        // lost.
        QTest::newRow("quotes and a dollar") << "/tmp/it's \"$HOME\".c";
    }
    void editorGetsTheLineAndThePathIntact() {
        QFETCH(QString, path);
        RecordingEditor editor;
        // EDITOR is a program that exits without a record, so picking it instead of VISUAL shows
        // as an editor that did not run.
        const ScopedEnvironment editors(
            {"VISUAL=\"" + editor.script.toStdString() + "\"", "EDITOR=false"});
        // An empty text means that the editor was started; an error comes back as a message.
        QCOMPARE(twinscope::OpenInEditor(path, 42), QString());
        QCOMPARE(editor.Arguments(), (QStringList{"+42", path}));
    }

    void withoutAnEditorTheDesktopOpensTheFile() {
        const ScopedEnvironment editors({"VISUAL", "EDITOR=   "});
        DesktopStandIn desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "Open");
        const QString error = twinscope::OpenInEditor("/src/a b.c", 3);
        // Taken off before the checks. A failed QCOMPARE returns at once, and the handler would
        // then still point to the local desktop after its end.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(error, QString());
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile("/src/a b.c")});
    }

    void openAndCopyFromTheCopiesList() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, false);
        browser.Classes()->setCurrentRow(ClassOf(f, "src/a.c"));
        browser.Copies()->setFocus();
        // Row 1 is src/b.c:10-15, which explains the +10 expected below: the editor opens at the
        // copy's first physical line.
        browser.Copies()->setCurrentRow(1);

        {
            RecordingEditor editor;
            const ScopedEnvironment editors(
                {"VISUAL", "EDITOR=\"" + editor.script.toStdString() + "\" --flag"});
            QTest::keyClick(browser.Copies(), Qt::Key_Return);
            // The words from EDITOR come first, then the line and the path. The editor gets the
            // full path, while the status line uses the short one below the folder.
            QCOMPARE(editor.Arguments(),
                     (QStringList{"--flag", "+10", QString::fromStdString(folder + "/src/b.c")}));
            QCOMPARE(f.form->StatusText(), "Opened src/b.c:10-15 in the editor");
        }
        {
            // A program that does not exist: the status line must name it without its arguments.
            const ScopedEnvironment editors({"VISUAL=/no/such/editor --wait"});
            browser.OpenInEditor->trigger();
            const QString status = QString::fromStdString(f.form->StatusText());
            QVERIFY2(status.startsWith("Cannot start the editor \"/no/such/editor\""),
                     qPrintable(status));
        }

        // Emptied first, so that the text found afterwards can only come from this key press.
        QGuiApplication::clipboard()->clear();
        browser.Copies()->setCurrentRow(2);
        QTest::keyClick(browser.Copies(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), "src/lib/c.c:3-8");
        QCOMPARE(f.form->StatusText(), "Copied src/lib/c.c:3-8");
    }

    void rowsReadAsTheyShow() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        twinscope::ClassesBrowser& browser = ShowInWindow(f, folder, false);
        // A class has to be selected, or the copies list would be empty and its half of the loop
        // would check nothing.
        browser.Classes()->setCurrentRow(ClassOf(f, "src/b.c"));
        // The cast gives both items of the list one type, which the braces need for the loop.
        for (QListWidget* list : {static_cast<QListWidget*>(browser.Classes()), browser.Copies()}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
            QVERIFY(iface);
            QVERIFY(!iface->text(QAccessible::Name).isEmpty());
            QCOMPARE(iface->childCount(), list->count());
            for (int row = 0; row < list->count(); ++row) {
                // What is read out is the row's full text, so the words about panes and renamings
                // reach a listener too.
                QCOMPARE(iface->child(row)->text(QAccessible::Name), list->item(row)->text());
            }
        }
        QCOMPARE(RowTexts(*browser.Copies(), false),
                 (QStringList{"src/b.c:1-6, first pane", "src/d.c:3-8, second pane"}));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(browser.FilterBox())->text(QAccessible::Name),
            "Filter the clone classes");
    }

    // The browser on this project's own engine, matched by shapes.
    void screenshotOfARealTree() {
        FormFixture f;
        f.Create();
        f.Activate();
        f.form->resize(1280, 900);
        QCoreApplication::processEvents();
        ShowRun(f, TWINSCOPE_SOURCE_DIR "/engine", true);
        twinscope::ClassesBrowser& browser = *f.form->ClassesPanel;
        QVERIFY(browser.Classes()->count() > 5);
        // The longest class with a copy of one renaming, that copy in the
        // second pane, the classes filtered by the first copy's file.
        const auto& classes = f.form->FolderClasses->classes;
        // An index of classes.size() means that none was found yet; the check after the loops
        // relies on this.
        std::size_t best = classes.size();
        std::size_t bestCopy = 0;
        for (std::size_t c = 0; c < classes.size(); ++c) {
            // Copy 0 is left out because it stays in the first pane; the search is for a partner
            // to set against it.
            for (std::size_t k = 1; k < classes[c].copies.size(); ++k) {
                // The comparison is strict, so among classes of equal length the first one found
                // is kept.
                if (classes[c].copies[k].renamings.size() == 1 &&
                    (best == classes.size() || classes[c].length > classes[best].length)) {
                    best = c;
                    bestCopy = k;
                }
            }
        }
        QVERIFY(best < classes.size());
        const twinscope::FolderAnalysis& analysis = *f.form->FolderClasses;
        const QString file = twinscope::ShownFileName(analysis, classes[best].copies[0].file);
        // The part before the first dot, as "name" from "name.cpp", so files that differ only in
        // their ending pass together. The chosen class passes too, since its first copy's path
        // contains this text.
        browser.FilterBox()->setText(file.section('.', 0, 0));
        // Selected after the filter is set. The index is the same as without a filter, because
        // hidden rows keep their place.
        browser.Classes()->setCurrentRow(static_cast<int>(best));
        browser.ChooseCopy(1, static_cast<int>(bestCopy));
        browser.Copies()->setCurrentRow(static_cast<int>(bestCopy));
        QVERIFY(browser.SelectedClass() >= 0);
        QCoreApplication::processEvents();
        for (const auto* pane : {f.form->RE1, f.form->RE2}) {
            const auto& spans = pane->ColourSpans();
            // The copy has one renaming, so both panes must have at least one stretch in the
            // second colour before the picture is taken.
            QVERIFY(std::any_of(spans.begin(), spans.end(), [](const auto& span) {
                return span.colour == twinscope::kChangedTokenColour;
            }));
        }
        QPixmap shot = f.form->grab();
        // Succeeds as well when the folder is there already, so the test can be run again.
        QVERIFY(QDir().mkpath(TWINSCOPE_BINARY_DIR "/screenshots"));
        const QString path = TWINSCOPE_BINARY_DIR "/screenshots/folder-classes.png";
        QVERIFY(shot.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

TWINSCOPE_GUI_TEST(ClassesBrowserTest);

#include "ClassesBrowserTest.moc"
