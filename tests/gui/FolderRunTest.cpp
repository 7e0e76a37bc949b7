// File > Open Folder in the window: a folder tree analysed on the worker
// thread, its classes listed as the command line lists them, a class shown
// in the split panes, and the match list back after a Load.
#include <sys/stat.h>
#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/ClassesView.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingView.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/support/GitFixture.h"

using twinscope::guitest::FormFixture;
using twinscope::guitest::Joined;
using twinscope::guitest::kBlock;
using twinscope::guitest::kLongBlock;
using twinscope::guitest::kOtherLongBlock;
using twinscope::guitest::Lines;

namespace {

// Writes the tree below f's folder "tree": the first long block in two
// files, the other twice in one file and once in a third, among lines of
// their own; returns the folder.
std::string WriteTree(FormFixture& f) {
    f.WriteFile("tree/src/a.c", Lines(Joined({{"int a_only = 1;"}, kLongBlock})));
    // The b_mid and b_end lines occur nowhere else in the tree, so they keep the neighbouring
    // blocks apart. The whole tree then gives two classes: the first block with two copies, the
    // other with three.
    f.WriteFile("tree/src/b.c", Lines(Joined({kLongBlock,
                                              {"int b_mid = 2;"},
                                              kOtherLongBlock,
                                              {"int b_end = 3;"},
                                              kOtherLongBlock})));
    f.WriteFile("tree/src/lib/c.c",
                Lines(Joined({{"int c_head = 4;", "int c_two = 5;"}, kOtherLongBlock})));
    // The same file again, and a folder link that is not followed.
    QFile::link(QString::fromStdString(f.Path("tree/src/a.c")),
                QString::fromStdString(f.Path("tree/src/z_link.c")));
    // Both links point inside the tree, so they do not add to the "link out of the tree" count
    // that a later test expects to be exactly 1.
    QFile::link(QString::fromStdString(f.Path("tree/src")),
                QString::fromStdString(f.Path("tree/src_again")));
    // If this file were read, the first block would have three copies instead of two.
    f.WriteFile("tree/notes.txt", Lines(kLongBlock));  // no source file by its name
    // The length is passed because a std::string built from the bare literal would end at the
    // leading NUL and come out empty. If this file were read as source, the other block would gain
    // a fourth copy.
    f.WriteFile("tree/blob.c", std::string("\0\1", 2) + Lines(kOtherLongBlock));  // looks binary
    return f.Path("tree");
}

// One copy of a block, in a form that both the library's result and the command line's JSON can be
// turned into. Lines count from 1 and both ends belong to the copy.
struct Place {
    // Full path, beginning with the analysed folder; the list in the window shows it without that
    // prefix.
    std::string file;
    int first = 0;
    int last = 0;
    bool operator==(const Place&) const = default;
};
// Equality compares the copies as a sequence, and the tests compare vectors of Class the same way,
// so the order of classes and of copies must agree too, not just their content.
struct Class {
    int length = 0;
    std::vector<Place> copies;
    bool operator==(const Class&) const = default;
};

// Turns the library's result into comparable values. A place there names its file by index into
// analysis.files, so the index is replaced by the path it stands for.
std::vector<Class> ClassesOf(const twinscope::FolderAnalysis& analysis) {
    std::vector<Class> classes;
    for (const auto& c : analysis.classes) {
        Class out{c.length, {}};
        for (const auto& p : c.copies) {
            out.copies.push_back(
                {analysis.files[static_cast<std::size_t>(p.file)], p.firstLine, p.lastLine});
        }
        classes.push_back(out);
    }
    return classes;
}

// Runs the real command line program on folder and reads its classes from the JSON output. With
// noGit the files are read from disk even in a git work tree; without it the program picks its
// files by its default.
std::vector<Class> CliClasses(const std::string& folder, bool noGit = true) {
    QStringList args{"--format", "json", "--no-settings", QString::fromStdString(folder)};
    if (noGit) {
        // Put in front, so the folder stays the last argument.
        args.prepend("--no-git");
    }
    QProcess cli;
    cli.start(TWINSCOPE_BINARY_DIR "/cli/twinscope-cli", args);
    // qFatal ends the whole test program. QVERIFY cannot be used here, as it expands to a plain
    // return and this function returns a value.
    if (!cli.waitForFinished(60000)) {
        qFatal("twinscope-cli did not finish");
    }
    // Output that does not parse becomes an empty object and so an empty list of classes, not an
    // error; the tests that compare the size with 2 would notice that.
    const QJsonObject top = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    std::vector<Class> classes;
    for (const QJsonValue& c : top["classes"].toArray()) {
        Class out{c["length"].toInt(), {}};
        for (const QJsonValue& p : c["copies"].toArray()) {
            out.copies.push_back(
                {p["file"].toString().toStdString(), p["startLine"].toInt(), p["endLine"].toInt()});
        }
        classes.push_back(out);
    }
    return classes;
}

// Opens folder through the menu and waits for the run to end.
void RunFolder(FormFixture& f, const std::string& folder) {
    // The answer must be queued before the trigger, because the dialog is asked for during it.
    f.dialogs.folderAnswers.push_back(folder);
    f.form->FileOpenFolder->trigger();
    // The macro keeps the event loop turning, which the end of the run needs in order to arrive.
    // On a timeout it returns from this helper only, not from the test that called it.
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->Folder->Running(), 60000);
    // Handles what is still queued once Running() turns false, so callers see the window settled.
    QCoreApplication::processEvents();
}

// Tells whether row begins in the colour of a match. Rows count from 0, so line n of a file is row
// n - 1, and the row must exist because the result of RowStart is dereferenced unchecked.
bool Blue(const twinscope::ListingView& pane, int row) {
    return pane.ColourAt(*pane.RowStart(row)) == QColor(0, 0, 255);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Each test builds its own FormFixture, so no files, dialog answers or
// window carry over.
class FolderRunTest : public QObject {
    Q_OBJECT

private slots:
    // Compares three routes to the same classes: the command line program, AnalyseFolder called
    // directly, and a run started from the menu.
    void classesAreTheCommandLines() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        const std::vector<Class> expected = CliClasses(folder);
        QCOMPARE(expected.size(), std::size_t(2));  // the fixture means something

        QCOMPARE(ClassesOf(twinscope::AnalyseFolder(folder)), expected);

        f.Create();
        f.Activate();
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        // Busy, and a second run cannot start while the first goes.
        QVERIFY(f.form->Folder->Running());
        // These checks do not race with the worker: no events are processed between the trigger
        // and the wait below, so even a finished run still counts as running.
        QVERIFY(f.form->FolderBusy->isVisible());
        QVERIFY(!f.form->FileOpenFolder->isEnabled());
        f.dialogs.folderAnswers.push_back(folder);
        // Called directly because a disabled action ignores trigger(). The handler must give up
        // before asking, so folderAsked stays at 1 and the second answer stays in the queue.
        f.form->OpenFolderClick();
        QCOMPARE(f.dialogs.folderAsked, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Folder->Running(), 60000);
        QCoreApplication::processEvents();
        QVERIFY(!f.form->FolderBusy->isVisible());
        QVERIFY(f.form->FileOpenFolder->isEnabled());

        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(ClassesOf(*f.form->FolderClasses), expected);
        QVERIFY(f.form->ClassesList->isVisible());
        QVERIFY(!f.form->DupListBox->isVisible());
        QVERIFY(!f.form->FileReport->isEnabled());
        QCOMPARE(f.form->ClassesList->count(), 2);
        for (int row = 0; row < 2; ++row) {
            const Class& c = expected[static_cast<std::size_t>(row)];
            // Drops the folder and the slash after it: with folder "/x/tree", "/x/tree/src/a.c"
            // becomes "src/a.c".
            const std::string file = c.copies[0].file.substr(folder.size() + 1);
            const QString text = QString::fromStdString(
                std::to_string(c.length) + " lines, " + std::to_string(c.copies.size()) +
                " copies, " + file + ":" + std::to_string(c.copies[0].first) + "-" +
                std::to_string(c.copies[0].last));
            QListWidgetItem* item = f.form->ClassesList->item(row);
            QCOMPARE(item->text(), text);
            QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), text);
        }
        QVERIFY(f.dialogs.errors.empty());
    }

    // In a git work tree the window reads the files the command line reads
    // by default: an ignored copy of a block makes no class.
    void aWorkTreeIsReadAsTheCommandLineReadsIt() {
        if (!twinscope::GitInstalled()) {
            QSKIP("git is not installed");
        }
        FormFixture f;
        // The walks of both front ends run git as the fixture was made.
        const twinscope::ScopedEnvironment isolated(
            twinscope::IsolatedGitEnvironment(f.Path("home")));
        const std::string folder = WriteTree(f);
        QVERIFY(QDir(f.dir.path()).mkpath("tree/build"));
        // If the build folder were read, the first block would have three copies and the other
        // four. The number of classes could stay at 2, so it is the comparison of whole classes
        // that tells the two readings apart.
        f.WriteFile("tree/build/generated.c", Lines(Joined({{"int generated = 6;"}, kLongBlock})));
        f.WriteFile("tree/build/other.c", Lines(kOtherLongBlock));
        // Has to exist before "add -A": git goes on listing a tracked file even when an ignore
        // pattern matches it.
        f.WriteFile("tree/.gitignore", "build/\n");
        // The element type is deduced from the first list, so only that one spells it out.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"init", "-q"}, {"add", "-A"}, {"commit", "-q", "-m", "t"}}) {
            const twinscope::ChildRun run = twinscope::RunGit(folder, args);
            QVERIFY2(run.exitStatus == 0, run.err.c_str());
        }
        const std::vector<Class> expected = CliClasses(folder, false);
        QCOMPARE(expected.size(), std::size_t(2));
        // The fixture means something: read from disk, the ignored files join the classes.
        QVERIFY(CliClasses(folder) != expected);

        const twinscope::FolderAnalysis analysis = twinscope::AnalyseFolder(folder);
        QCOMPARE(ClassesOf(analysis), expected);
        // The classes name only files that hold a copy; this looks at the full list of files read.
        QVERIFY(std::none_of(
            analysis.files.begin(), analysis.files.end(),
            [](const std::string& file) { return file.find("/build/") != std::string::npos; }));

        f.Create();
        f.Activate();
        RunFolder(f, folder);
        // A timeout inside RunFolder returns from the helper alone, so the test has to stop itself
        // here.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(ClassesOf(*f.form->FolderClasses), expected);
        QVERIFY(f.dialogs.errors.empty());
    }

    // A work tree whose files git cannot list is read whole, as the command
    // line reads it, and the status bar says so after the count, for
    // assistive technology too.
    void theWalksNotesAreShownAfterTheRun_data() {
        QTest::addColumn<bool>("gitMissing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no git in PATH") << true << "git not found";
        QTest::newRow("a broken repository") << false << "index file";
    }
    void theWalksNotesAreShownAfterTheRun() {
        QFETCH(bool, gitMissing);
        QFETCH(QString, reason);
        // Only the broken repository needs a real git; the other row runs on machines without one
        // as well.
        if (!gitMissing && !twinscope::GitInstalled()) {
            QSKIP("git is not installed");
        }
        FormFixture f;
        const twinscope::ScopedEnvironment isolated(
            twinscope::IsolatedGitEnvironment(f.Path("home")));
        const std::string folder = WriteTree(f);
        if (gitMissing) {
            QVERIFY(QDir(f.dir.path()).mkpath("tree/.git"));  // a work tree to git
        } else {
            QCOMPARE(twinscope::RunGit(folder, {"init", "-q"}).exitStatus, 0);
            // Git now finds a repository but fails on its index, and its complaint supplies the
            // "index file" that the row expects in the note.
            f.WriteFile("tree/.git/index", "not an index");
        }
        QVERIFY(QDir(f.dir.path()).mkpath("no-programs"));
        // An optional lets the changed PATH outlive the if block and last to the end of the test.
        // Being made after isolated, it is also destroyed before it, so the two changes are undone
        // in reverse order.
        std::optional<twinscope::ScopedEnvironment> noGit;
        if (gitMissing) {
            noGit.emplace(std::vector<std::string>{"PATH=" + f.Path("no-programs")});
        }
        f.Create();
        f.Activate();
        RunFolder(f, folder);
        QVERIFY(f.form->FolderViewShown());
        QVERIFY(f.dialogs.errors.empty());
        const twinscope::FolderAnalysis& analysis = *f.form->FolderClasses;
        QCOMPARE(analysis.notes.size(), std::size_t(1));
        const std::string note = analysis.notes.front();
        // Only the two ends are fixed; the reason between the brackets differs by row and is
        // checked next.
        QVERIFY2(note.starts_with("cannot list the files of '" + folder + "' through git (") &&
                     note.ends_with("); reading every file in it, ignored ones too"),
                 note.c_str());
        QVERIFY2(QString::fromStdString(note).contains(reason), note.c_str());
        const std::string status = std::to_string(analysis.classes.size()) + " clone classes in " +
                                   std::to_string(analysis.files.size()) + " files; " + note;
        QCOMPARE(f.form->StatusText(), status);
        QCOMPARE(f.form->StatusBar->accessibleDescription().toStdString(), status);
    }

    void linksOutAndSpecialFilesAreCountedInTheStatus() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        // Lies beside the tree, not in it, so the link made next leads out.
        f.WriteFile("outside.c", Lines(kLongBlock));
        QVERIFY(QFile::link(QString::fromStdString(f.Path("outside.c")),
                            QString::fromStdString(f.Path("tree/src/out.c"))));
        // Its name ends in .c, so the name alone does not rule it out. Opening a FIFO for reading
        // normally blocks until a writer comes, so a walk that tried to read it would hang.
        QCOMPARE(::mkfifo(f.Path("tree/src/fifo.c").c_str(), 0600), 0);
        f.Create();
        f.Activate();
        RunFolder(f, folder);
        QVERIFY(f.form->FolderViewShown());
        const twinscope::FolderAnalysis& analysis = *f.form->FolderClasses;
        QCOMPARE(ClassesOf(analysis), CliClasses(folder));  // neither read
        const std::string status = std::to_string(analysis.classes.size()) + " clone classes in " +
                                   std::to_string(analysis.files.size()) +
                                   " files; 1 link out of the tree skipped; 1 special file skipped";
        QCOMPARE(f.form->StatusText(), status);
    }

    void selectingAClassColoursBothCopies() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        f.Create();
        f.Activate();
        RunFolder(f, folder);
        QVERIFY(!QTest::currentTestFailed());
        for (int row = 0; row < f.form->ClassesList->count(); ++row) {
            f.form->ClassesList->setCurrentRow(row);
            QCoreApplication::processEvents();
            QVERIFY(f.form->State.SplitShown);
            const auto& c = f.form->FolderClasses->classes[static_cast<std::size_t>(row)];
            // The panes take the first two copies, even for the class that has three.
            const std::pair<twinscope::ListingView*, const twinscope::ClonePlace*> panes[] = {
                {f.form->RE1, &c.copies[0]}, {f.form->RE2, &c.copies[1]}};
            for (const auto& [pane, copy] : panes) {
                const auto& name =
                    f.form->FolderClasses->files[static_cast<std::size_t>(copy->file)];
                QFile file(QString::fromStdString(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                // The pane must hold the whole file unchanged, or the line numbers of the copy
                // would not match the rows checked below.
                QCOMPARE(pane->toPlainText(), QString::fromUtf8(file.readAll()));
                QVERIFY(Blue(*pane, copy->firstLine - 1));
                QVERIFY(Blue(*pane, copy->lastLine - 1));
                if (copy->firstLine > 1) {
                    QVERIFY(!Blue(*pane, copy->firstLine - 2));
                }
                // The row just after the copy. Where the copy ends its file, as in a.c, this is
                // the empty row that follows the last newline.
                QVERIFY(!Blue(*pane, copy->lastLine));
            }
        }
        // The other split shows the class still.
        f.form->SplitHorizButton->click();
        QCoreApplication::processEvents();
        // The loop ended on the last row, so the last class is the one still selected.
        const auto& last = f.form->FolderClasses->classes.back();
        QVERIFY(Blue(*f.form->RE2, last.copies[1].firstLine - 1));

        // Load brings the match list back.
        f.dialogs.openAnswers.push_back(f.WriteFile("one.c", Lines(kBlock) + Lines(kBlock)));
        f.form->FileLoadMenu->trigger();
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(!f.form->ClassesList->isVisible());
        QVERIFY(f.form->DupListBox->isVisible());
        QVERIFY(f.form->FileReport->isEnabled());
        QVERIFY(!f.form->State.SplitShown);
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 01 and 06"});
    }

    void unreadableFolderShowsTheErrorBox_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "cannot read the folder";
        QTest::newRow("a file") << "file.c"
                                << "cannot read the folder";
        // The folder does hold readme.txt, so this row covers a readable folder in which no file
        // counts as source.
        QTest::newRow("no sources") << "empty"
                                    << "holds no source files";
    }
    void unreadableFolderShowsTheErrorBox() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        FormFixture f;
        f.WriteFile("file.c", Lines(kBlock));
        QVERIFY(QDir(f.dir.path()).mkpath("empty"));
        f.WriteFile("empty/readme.txt", "text\n");
        f.Create();
        f.Activate();
        // A failed run also ends through the event loop, so the same wait serves here.
        RunFolder(f, f.Path(name.toStdString()));
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        // After the error the window is as before the run: match list on view and the menu item
        // enabled again.
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(f.form->DupListBox->isVisible());
        QVERIFY(f.form->FileOpenFolder->isEnabled());
    }

    // A listing loaded while the folder run goes stays on view when the run ends.
    void loadDuringTheRunWins() {
        FormFixture f;
        const std::string folder = WriteTree(f);
        f.Create();
        f.Activate();
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        // The run's end is delivered through the event loop, after this Load.
        f.dialogs.openAnswers.push_back(f.WriteFile("one.c", Lines(kBlock) + Lines(kBlock)));
        // No events have been processed since the run started, so the Load comes before the run's
        // end however fast the worker is.
        f.form->FileLoadMenu->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Folder->Running(), 60000);
        QCoreApplication::processEvents();
        // The late result must not replace the loaded listing, yet the busy sign still has to go.
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(!f.form->FolderBusy->isVisible());
        QVERIFY(f.form->DupListBox->isVisible());
        QCOMPARE(f.form->MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 01 and 06"});
    }

    void cancelledDialogStartsNothing() {
        FormFixture f;
        f.Create();
        f.Activate();
        // No folder answer is queued, which stands for a cancelled dialog; the count below shows
        // that it was asked for.
        f.form->FileOpenFolder->trigger();
        QCOMPARE(f.dialogs.folderAsked, 1);
        // Checked without turning the event loop, so a run started by mistake could not have ended
        // unseen.
        QVERIFY(!f.form->Folder->Running());
        QVERIFY(!f.form->FolderBusy->isVisible());
    }
};

// The .moc file comes last because Q_OBJECT in a .cpp file takes its meta-object code from there,
// and that code needs the complete class.
TWINSCOPE_GUI_TEST(FolderRunTest);

#include "FolderRunTest.moc"
