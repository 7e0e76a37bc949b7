// The multi-file run in the window: the names come from the fake dialogs,
// the command runs through its menu item, as a user would start it.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <string>
#include <utility>
#include <vector>

#include "FormFixture.h"
#include "GuiTestRegistry.h"
#include "ListingRows.h"
#include "ListingView.h"
#include "MatchListModel.h"

using twinscope::kNoHeaderRow;
using twinscope::guitest::FormFixture;
using twinscope::guitest::kBlock;
using twinscope::guitest::Lines;

namespace {

using FileRows = std::vector<std::pair<std::string, int>>;

FileRows FileRowsOf(const TForm1& form) {
    FileRows rows;
    if (form.FileList) {
        for (const auto& entry : form.FileList->Entries()) {
            rows.emplace_back(entry.text, entry.tag);
        }
    }
    return rows;
}

// The lines a view shows, without the empty one after the final line break.
QStringList ViewLines(const twinscope::ListingView* view) {
    QStringList lines = view->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void RunMultiFile(FormFixture& f, std::vector<std::string> names) {
    f.dialogs.multiFileAnswers.push_back(std::move(names));
    f.form->MultiDialog->trigger();
}

}  // namespace

class MultiFileRunTest : public QObject {
    Q_OBJECT

private slots:
    // File A: three lines, one of them blank (white space only); file E:
    // empty; file B: two lines, the last without a line break.
    void workedExample() {
        FormFixture f;
        const std::string a = f.WriteFile("A.txt", "first line\r\n \t \r\n  second, indented\r\n");
        const std::string e = f.WriteFile("E.txt", "");
        const std::string b = f.WriteFile("B.txt", "third line\nfourth line");
        f.Create();
        f.Activate();

        RunMultiFile(f, {a, e, b});
        QVERIFY2(f.dialogs.errors.empty(),
                 f.dialogs.errors.empty() ? "" : f.dialogs.errors[0].c_str());
        QCOMPARE(f.dialogs.multiFileAsked, 1);
        QCOMPARE(FileRowsOf(*f.form), (FileRows{{a, 0}, {e, kNoHeaderRow}, {b, 3}}));
        QVERIFY(f.form->MultiFile);
        QCOMPARE(f.form->State.LineStep, 1);
        QCOMPARE(f.form->SourceLines->Count(), 6);
        const QStringList expected = {
            QString::fromStdString("1 0 " + a), "2 first line", "3   second, indented",
            QString::fromStdString("4 0 " + b), "5 third line", "6 fourth line"};
        QCOMPARE(ViewLines(f.form->SourceRE), expected);
        QVERIFY(f.form->Label1->isHidden());
        QCOMPARE(QString::fromStdString(f.form->StatusText()).section(' ', 0, 3),
                 QString("Processed 6 lines in"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // A duplicate starting at line 5 lies in row 4, in B.
        QCOMPARE(twinscope::FileOfRow(*f.form->FileList, 4), b);
    }

    void oneFileWhileMultiFileIsFalse() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock) + "\n" + Lines(kBlock));
        f.Create();
        f.Activate();
        QVERIFY(!f.form->MultiFile);

        RunMultiFile(f, {a});
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(!f.form->MultiFile);
        QCOMPARE(FileRowsOf(*f.form), (FileRows{{a, 0}}));
        QCOMPARE(f.form->SourceLines->Count(), 11);
        QCOMPARE(ViewLines(f.form->SourceRE).first(), QString::fromStdString("01 0 " + a));
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 02 and 07"});
    }

    // A run with a single contributing file keeps the flag of the run before.
    void oneContributingFileKeepsMultiFileTrue() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock));
        const std::string b = f.WriteFile("b.c", Lines(kBlock));
        const std::string empty = f.WriteFile("empty.c", "\n\n");
        f.Create();
        f.Activate();
        RunMultiFile(f, {a, b});
        QVERIFY(f.form->MultiFile);

        RunMultiFile(f, {empty, b});
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(f.form->MultiFile);
        QCOMPARE(FileRowsOf(*f.form), (FileRows{{empty, kNoHeaderRow}, {b, 0}}));
        QCOMPARE(f.form->SourceLines->Count(), 6);
    }

    // Named twice, a file appears twice, each copy under its own header, so
    // that the whole of it, header included, is one duplicate.
    void sameFileTwice() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock));
        f.Create();
        f.Activate();
        RunMultiFile(f, {a, a});
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(FileRowsOf(*f.form), (FileRows{{a, 0}, {a, 6}}));
        QVERIFY(f.form->MultiFile);
        QCOMPARE(f.form->SourceLines->Count(), 12);
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 6 executable lines starting at 01 and 07"});
    }

    void cancelKeepsTheEarlierRun() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", "int x;\n" + Lines(kBlock));
        const std::string b = f.WriteFile("b.c", Lines(kBlock) + "int y;\n");
        f.Create();
        f.Activate();
        RunMultiFile(f, {a, b});
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 03 and 09"});
        f.form->SplitVertButton->click();
        QVERIFY(f.form->State.SplitShown);

        const QString listing = f.form->SourceRE->toPlainText();
        const std::string status = f.form->StatusText();
        const FileRows files = FileRowsOf(*f.form);
        f.form->MultiDialog->trigger();  // the dialog gives no names
        QCOMPARE(f.dialogs.multiFileAsked, 2);
        QCOMPARE(f.form->SourceRE->toPlainText(), listing);
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 03 and 09"});
        QCOMPARE(FileRowsOf(*f.form), files);
        QVERIFY(f.form->MultiFile);
        QVERIFY(f.form->State.SplitShown);
        QVERIFY(f.form->RE1->isVisible());
        QCOMPARE(f.form->StatusText(), status);

        // Selecting the match still names the files that hold its copies.
        f.form->DupListBox->setCurrentIndex(f.form->MatchList->index(0));
        f.form->DupListBoxClick();
        const QString shown = QString::fromStdString(f.form->StatusText());
        QVERIFY2(
            shown.contains(QString::fromStdString(a)) && shown.contains(QString::fromStdString(b)),
            qPrintable(shown));
    }

    void runClosesTheSplit() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock) + "x;\n" + Lines(kBlock));
        f.Create();
        f.Activate();
        RunMultiFile(f, {a});
        f.form->SplitHorizButton->click();
        QVERIFY(f.form->State.SplitShown);

        RunMultiFile(f, {a, a});
        QVERIFY(!f.form->State.SplitShown);
        QVERIFY(!f.form->State.VerticalSplit);
        QVERIFY(f.form->RE1->isHidden());
        QVERIFY(f.form->RE2->isHidden());
        QVERIFY(f.form->VScrollBar->isHidden());
        QVERIFY(f.form->SourceRE->isVisible());
        QVERIFY(f.form->SplitVertButton->isEnabled());
        QVERIFY(f.form->SplitHorizButton->isEnabled());
    }

    // A file that went away after the dialog checked it: the error is shown,
    // the views stay empty, nothing is analysed and the cursor comes back.
    void unreadableFileEndsTheCommand() {
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock) + "x;\n" + Lines(kBlock));
        f.Create();
        f.Activate();
        RunMultiFile(f, {a});
        QVERIFY(!f.form->MatchLines().empty());

        const std::string gone = f.Path("gone.c");
        RunMultiFile(f, {a, gone});
        QCOMPARE(f.dialogs.errors.size(), std::size_t{1});
        QVERIFY2(f.dialogs.errors[0].find(gone) != std::string::npos, f.dialogs.errors[0].c_str());
        QVERIFY(f.form->SourceRE->toPlainText().isEmpty());
        QVERIFY(f.form->MatchLines().empty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

TWINSCOPE_GUI_TEST(MultiFileRunTest);
#include "MultiFileRunTest.moc"
