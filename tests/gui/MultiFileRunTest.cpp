// The multi-file run in the window: the names come from the fake dialogs,
// the command runs through its menu item, as a user would start it.
#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "core/ListingRows.h"
#include "core/PlaceLocator.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"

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

// The tooltip's window while one is shown.
QWidget* ToolTipWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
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
        const int file = twinscope::PlaceLocator(nullptr, &f.form->RowOrigins).FileOfRow(4);
        QCOMPARE(std::string(f.form->FileList->Get(file)), b);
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

    // The tooltip of a match line holds its whole text and where both
    // copies lie in their files (blank lines counted; a header line that
    // opens a copy belongs to no file's text).
    void matchToolTipNamesBothPlaces_data() {
        QTest::addColumn<bool>("sameFileTwice");
        QTest::newRow("two files") << false;
        QTest::newRow("one file twice, copies from the headers on") << true;
    }
    void matchToolTipNamesBothPlaces() {
        QFETCH(bool, sameFileTwice);
        FormFixture f;
        const std::string a = f.WriteFile(
            "a.c", sameFileTwice ? Lines(kBlock) : "int a0;\n\nint a1;\n" + Lines(kBlock));
        const std::string b = f.WriteFile("b.c", "\n\n" + Lines(kBlock) + "int b9;\n");
        f.Create();
        f.Activate();
        RunMultiFile(f, {a, sameFileTwice ? a : b});
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(f.form->MatchLines().size(), std::size_t(1));
        const QString line = QString::fromStdString(f.form->MatchLines()[0]);
        const QString places = sameFileTwice ? QString::fromStdString(a) + ":1\u20135 \u2194 " +
                                                   QString::fromStdString(a) + ":1\u20135"
                                             : QString::fromStdString(a) + ":4\u20138 \u2194 " +
                                                   QString::fromStdString(b) + ":3\u20137";
        const QAbstractItemModel* model = f.form->DupListBox->model();
        QCOMPARE(model->data(model->index(0, 0), Qt::ToolTipRole).toString(), line + "\n" + places);
        // The status bar keeps its own texts.
        QVERIFY(f.form->StatusText().starts_with("Processed "));
    }

    // A picture for people to look at (the tooltip's text is checked, the
    // picture is not): a selected match of a joined listing in the split,
    // with the tooltip of its line drawn over the window where it shows.
    void screenshotOfAJoinedMatchWithItsToolTip() {
        FormFixture f;
        std::vector<std::string> prefix;
        for (int i = 0; i < 12; ++i) {
            prefix.push_back("int setting" + std::to_string(i) + " = " + std::to_string(i) + ";");
        }
        const std::string a = f.WriteFile("alpha.c", Lines(prefix) + "\n" + Lines(kBlock));
        const std::string b = f.WriteFile("beta.c", Lines(kBlock) + "\nint last = 0;\n");
        f.Create();
        f.Activate();
        RunMultiFile(f, {a, b});
        TForm1& form = *f.form;
        QCOMPARE(form.MatchLines().size(), std::size_t(1));
        form.SplitVertButtonClick();
        form.DupListBox->setCurrentIndex(form.MatchList->index(0));
        QCoreApplication::processEvents();

        QWidget* viewport = form.DupListBox->viewport();
        const QPoint at = form.DupListBox->visualRect(form.MatchList->index(0)).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = ToolTipWindow()) != nullptr);
        const QString text = QToolTip::text();
        QVERIFY2(text.contains(QString::fromStdString(a) + ":14") &&
                     text.contains(QString::fromStdString(b) + ":1") &&
                     text.contains(QChar(0x2194)),
                 qPrintable(text));

        QPixmap shot = form.grab();
        {
            QPainter painter(&shot);
            painter.drawPixmap(tip->pos() - form.mapToGlobal(QPoint(0, 0)), tip->grab());
        }
        QToolTip::hideText();
        QVERIFY(QDir().mkpath(TWINSCOPE_BINARY_DIR "/screenshots"));
        const QString path = TWINSCOPE_BINARY_DIR "/screenshots/multi-file-tooltip.png";
        QVERIFY(shot.save(path));
        qInfo("screenshot: %s", qPrintable(path));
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
    // The command ends in the error box with the views and the status text
    // empty. A FIFO passes the dialog's check (it exists and is no folder)
    // but is refused before anything reads it.
    void unreadableFileEndsTheCommand_data() {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << false << "No such file or directory";
        QTest::newRow("a FIFO") << true << "not a regular file";
    }
    void unreadableFileEndsTheCommand() {
        QFETCH(bool, fifo);
        QFETCH(QString, reason);
        FormFixture f;
        const std::string a = f.WriteFile("a.c", Lines(kBlock) + "x;\n" + Lines(kBlock));
        f.Create();
        f.Activate();
        RunMultiFile(f, {a});
        QVERIFY(!f.form->MatchLines().empty());
        QVERIFY(!f.form->StatusText().empty());

        const std::string bad = f.Path("bad.c");
        if (fifo) {
            QCOMPARE(::mkfifo(bad.c_str(), 0600), 0);
        }
        RunMultiFile(f, {a, bad});
        QCOMPARE(f.dialogs.errors.size(), std::size_t{1});
        const QString error = QString::fromStdString(f.dialogs.errors[0]);
        QVERIFY2(error.contains(QString::fromStdString(bad)) && error.contains(reason),
                 qPrintable(error));
        QVERIFY(f.form->SourceRE->toPlainText().isEmpty());
        QVERIFY(f.form->MatchLines().empty());
        QCOMPARE(f.form->StatusText(), std::string());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

TWINSCOPE_GUI_TEST(MultiFileRunTest);
#include "MultiFileRunTest.moc"
