// Control of the window's folder runs: Cancel and the progress bar, shape
// matching and the threshold box for the next run, results of the command
// line opened without a run (stale copies marked), and the ways into a run
// besides the menu: a drop and the command line.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <string>
#include <vector>

#include "app/gui/ClassesView.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingView.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/support/GitFixture.h"

using twinscope::guitest::FormFixture;
using twinscope::guitest::Lines;

namespace {

// A block long enough for the token floor, and the same block with its
// names changed (a copy only shape matching finds).
const std::vector<std::string>& kCopied = twinscope::guitest::kLongBlock;
const std::vector<std::string> kRenamed = {"int sum = first_item + second_item * 3;",
                                           "int left = sum - limit_item / 2;",
                                           "if (left > maximum) { left = maximum - 1; }",
                                           "items[at] = left + sum * scale;",
                                           "report(items, at, sum, left);",
                                           "at = at + step_size + 1;"};

std::vector<std::string> With(const std::string& head, std::vector<std::string> lines) {
    lines.insert(lines.begin(), head);
    return lines;
}

// Below f's folder "proj": a.c and b.c share kCopied, c.c holds kRenamed.
std::string WriteProject(FormFixture& f) {
    f.WriteFile("proj/src/a.c", Lines(With("int a_only = 1;", kCopied)));
    f.WriteFile("proj/src/b.c", Lines(With("b_only();", kCopied)));
    f.WriteFile("proj/c.c", Lines(With("c_only(1, 2);", kRenamed)));
    return f.Path("proj");
}

void WaitForTheRun(FormFixture& f) {
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->Folder->Running(), 60000);
    QCoreApplication::processEvents();
}

bool Blue(const twinscope::ListingView& pane, int row) {
    const std::optional<int> start = pane.RowStart(row);
    return start && pane.ColourAt(*start) == QColor(0, 0, 255);
}

// Runs twinscope-cli in folder and writes its JSON result to result.json there.
std::string WriteCliResult(const std::string& folder, const QStringList& extra = {}) {
    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(folder));
    cli.start(
        TWINSCOPE_BINARY_DIR "/cli/twinscope-cli",
        QStringList{"--format", "json", "--no-git", "--no-settings"} + extra + QStringList{"."});
    if (!cli.waitForFinished(60000)) {
        qFatal("twinscope-cli did not finish");
    }
    const std::string path = folder + "/result.json";
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(cli.readAllStandardOutput()) <= 0) {
        qFatal("cannot write the result");
    }
    return path;
}

struct DropOutcome {
    bool enterAccepted = false;
    bool dropAccepted = false;
};
DropOutcome Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

QUrl Url(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

}  // namespace

class FolderRunControlTest : public QObject {
    Q_OBJECT

private slots:
    // A run held at one of its steps until Cancel: the window answers
    // meanwhile, no second run starts, and Cancel leaves no classes and no
    // thread; the next run goes to the end. Steps of the three files: 0-2
    // before each file, 3-5 before each phase, 6 done.
    void cancelEndsTheRunWithNothingShown_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("between files") << 1;
        QTest::newRow("between phases") << 4;
        QTest::newRow("once all is done") << 6;
    }
    void cancelEndsTheRunWithNothingShown() {
        QFETCH(int, step);
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create();
        f.Activate();
        std::atomic<bool> held{false};
        twinscope::FolderRun* run = f.form->Folder;
        run->workerStepHook = [run, &held, step](int done) {
            if (done == step) {
                held = true;
                while (!run->CancelRequested()) {
                    QThread::msleep(1);
                }
            }
        };
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 60000);
        QVERIFY(f.form->FolderCancel->isVisible());
        QVERIFY(f.form->FolderBusy->isVisible());
        // Still answering, and a second run cannot start inside the first.
        f.form->ThresholdEdit->setText("7");
        QCOMPARE(f.form->ThresholdEdit->text(), QString("7"));
        f.dialogs.folderAnswers.push_back(folder);
        f.form->OpenFolderClick();
        QCOMPARE(f.dialogs.folderAsked, 1);
        QVERIFY(!f.form->StartFolderRun({folder, {}, 5, false}));
        QVERIFY(f.form->Folder->Running());

        QTest::mouseClick(f.form->FolderCancel, Qt::LeftButton);
        WaitForTheRun(f);
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(!f.form->ClassesList->isVisible());
        QVERIFY(f.form->DupListBox->isVisible());
        QVERIFY(!f.form->FolderBusy->isVisible());
        QVERIFY(!f.form->FolderCancel->isVisible());
        QVERIFY(f.form->FileOpenFolder->isEnabled());
        QCOMPARE(f.form->StatusText(), std::string("Folder run cancelled"));
        QVERIFY(f.dialogs.errors.empty());

        run->workerStepHook = nullptr;
        f.form->ThresholdEdit->setText("5");
        f.dialogs.folderAnswers.clear();
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        WaitForTheRun(f);
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(f.form->ClassesList->count(), 1);
    }

    // Cancel reaches into the walk: a git that never answers is ended, and
    // the run ends cancelled with nothing shown and no thread left.
    void cancelInsideTheWalk() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        QVERIFY(QDir(f.dir.path()).mkpath("proj/.git"));  // a work tree: git is asked
        QVERIFY(QDir(f.dir.path()).mkpath("bin"));
        const std::string asked = f.Path("git-asked");
        const std::string git =
            f.WriteFile("bin/git", "#!/bin/sh\ntouch '" + asked + "'\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(QString::fromStdString(git),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const twinscope::ScopedEnvironment hangingGit(
            {"PATH=" + f.Path("bin") + ":" + qEnvironmentVariable("PATH").toStdString()});
        f.Create();
        f.Activate();
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(asked)), 60000);
        QVERIFY(f.form->Folder->Running());
        QTest::mouseClick(f.form->FolderCancel, Qt::LeftButton);
        WaitForTheRun(f);
        QVERIFY(!f.form->Folder->Running());
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(f.form->DupListBox->isVisible());
        QCOMPARE(f.form->StatusText(), std::string("Folder run cancelled"));
        QVERIFY(f.dialogs.errors.empty());
    }

    // Closing the window during a run cancels it rather than waiting for it.
    void closingTheWindowCancelsTheRun() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create();
        f.Activate();
        twinscope::FolderRun* run = f.form->Folder;
        run->workerStepHook = [run](int) {
            while (!run->CancelRequested()) {
                QThread::msleep(1);
            }
        };
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        QVERIFY(run->Running());
        f.form.reset();  // would wait for ever without the cancel
    }

    // One step per file, then per phase: never back, and the end reached.
    void progressStepsUpToTheEnd() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create();
        f.Activate();
        std::vector<std::pair<int, int>> seen;  // value, maximum
        QProgressBar* bar = f.form->FolderBusy;
        connect(bar, &QProgressBar::valueChanged, bar,
                [&seen, bar](int value) { seen.emplace_back(value, bar->maximum()); });
        std::vector<int> hooked;
        f.form->Folder->workerStepHook = [&hooked](int done) { hooked.push_back(done); };
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        WaitForTheRun(f);
        QVERIFY(f.form->FolderViewShown());
        // Three files, three phases: seven steps from 0 to 6 of 6.
        QCOMPARE(hooked, (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6}));
        QVERIFY(!seen.empty());
        for (std::size_t k = 0; k < seen.size(); ++k) {
            QCOMPARE(seen[k].second, 6);
            if (k > 0) {
                QVERIFY(seen[k].first >= seen[k - 1].first);
            }
        }
        QCOMPARE(seen.back().first, 6);
    }

    // Shape matching and the threshold box apply to the run that starts next.
    void shapeAndThresholdApplyToTheNextRun() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create();
        f.Activate();
        QVERIFY(f.form->ActionShapeMatching->isCheckable());
        QVERIFY(!f.form->ActionShapeMatching->isChecked());
        struct Run {
            bool shape;
            QString threshold;
            int classes;
            std::size_t copies;
        } runs[] = {{false, "5", 1, 2}, {true, "5", 1, 3}, {true, "7", 0, 0}, {true, "6", 1, 3}};
        for (const Run& r : runs) {
            f.form->ActionShapeMatching->setChecked(r.shape);
            f.form->ThresholdEdit->setText(r.threshold);
            f.dialogs.folderAnswers.push_back(folder);
            f.form->FileOpenFolder->trigger();
            WaitForTheRun(f);
            QVERIFY(f.form->FolderViewShown());
            QCOMPARE(f.form->ClassesList->count(), r.classes);
            if (r.classes > 0) {
                QCOMPARE(f.form->FolderClasses->classes[0].copies.size(), r.copies);
            }
        }
    }

    // A result of the command line shows its classes as a run would; once a
    // copied file is edited, that copy is stale: said in its row and not
    // coloured as a copy.
    void openResultShowsItsClassesAndMarksStaleCopies() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        const std::string result = WriteCliResult(folder);
        f.Create();
        f.Activate();
        // Nothing is analysed: a threshold that would find nothing is not read.
        f.form->ThresholdEdit->setText("50");
        f.dialogs.resultAnswers.push_back(result);
        f.form->FileOpenResult->trigger();
        WaitForTheRun(f);
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(f.form->ClassesList->count(), 1);
        QVERIFY(!QString::fromStdString(f.form->StatusText()).contains("stale"));
        const QString fresh = f.form->ClassesList->item(0)->text();
        QCOMPARE(fresh, QString("6 lines, 2 copies, src/a.c:2-7"));
        f.form->ClassesList->setCurrentRow(0);
        QCoreApplication::processEvents();
        QVERIFY(Blue(*f.form->RE1, 1));
        QVERIFY(Blue(*f.form->RE2, 6));

        // A change that keeps the line count: only the fingerprint tells.
        f.WriteFile("proj/src/a.c",
                    Lines(With("int a_only = 1;", With("int rest = total - limit_value / 3;",
                                                       {kCopied.begin() + 2, kCopied.end()}))));
        f.dialogs.resultAnswers.push_back(result);
        f.form->FileOpenResult->trigger();
        WaitForTheRun(f);
        QListWidgetItem* item = f.form->ClassesList->item(0);
        QCOMPARE(item->text(), fresh + ", 1 stale");
        QVERIFY(item->data(Qt::AccessibleTextRole).toString().contains("stale"));
        QVERIFY(QString::fromStdString(f.form->StatusText()).contains("stale"));
        QVERIFY(f.form->FolderClasses->Stale(0, 0));
        QVERIFY(!f.form->FolderClasses->Stale(0, 1));
        f.form->ClassesList->setCurrentRow(0);
        QCoreApplication::processEvents();
        QVERIFY(!Blue(*f.form->RE1, 1));
        QVERIFY(Blue(*f.form->RE2, 1));
        QVERIFY(QString::fromStdString(f.form->StatusText()).contains("src/a.c:2-7 (stale)"));
        QVERIFY(f.dialogs.errors.empty());
    }

    // The stale check compares whole lines, which a token run's copies are
    // not: its copies are shown unchecked, and the status says so.
    void openResultOfATokenRunChecksNoCopy() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        const std::string result = WriteCliResult(folder, {"--tokens", "--min-tokens", "20"});
        // A changed line in a copy that a line check would find.
        f.WriteFile("proj/src/a.c",
                    Lines(With("int a_only = 1;", With("int rest = total - limit_value / 3;",
                                                       {kCopied.begin() + 2, kCopied.end()}))));
        f.Create();
        f.Activate();
        f.dialogs.resultAnswers.push_back(result);
        f.form->FileOpenResult->trigger();
        WaitForTheRun(f);
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(f.form->FolderViewShown());
        QVERIFY(f.form->ClassesList->count() >= 1);
        const twinscope::FolderAnalysis& shown = *f.form->FolderClasses;
        for (std::size_t c = 0; c < shown.classes.size(); ++c) {
            for (std::size_t k = 0; k < shown.classes[c].copies.size(); ++k) {
                QVERIFY(!shown.Stale(c, k));
            }
        }
        const QString row = f.form->ClassesList->item(0)->text();
        QVERIFY2(row.contains(" tokens, ") && !row.contains("stale"), qPrintable(row));
        const QString status = QString::fromStdString(f.form->StatusText());
        QVERIFY2(
            status.endsWith("; a token run (--tokens): copies shown as written, none checked for "
                            "changes since"),
            qPrintable(status));
    }

    // Any file that is no result gives one error, in the box and the status
    // bar, and what was on view stays; no second run starts while one reads.
    void aFileThatIsNoResultGivesOneError() {
        FormFixture f;
        f.Create();
        f.Activate();
        f.dialogs.resultAnswers.push_back(f.WriteFile("bad.json", "{\"version\": 2, \"clas"));
        f.form->FileOpenResult->trigger();
        WaitForTheRun(f);
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains("not JSON"),
                 f.dialogs.errors[0].c_str());
        QCOMPARE(f.form->StatusText(), f.dialogs.errors[0]);
        QVERIFY(!f.form->FolderViewShown());
        QVERIFY(f.form->DupListBox->isVisible());

        const std::string folder = WriteProject(f);
        f.form->Folder->workerStepHook = [run = f.form->Folder](int) {
            while (!run->CancelRequested()) {
                QThread::msleep(1);
            }
        };
        f.dialogs.folderAnswers.push_back(folder);
        f.form->FileOpenFolder->trigger();
        QVERIFY(!f.form->FileOpenResult->isEnabled());
        f.dialogs.resultAnswers.push_back(f.Path("bad.json"));
        f.form->OpenResultClick();
        QCOMPARE(f.dialogs.resultAsked, 1);
        f.form->OpenResult(f.Path("bad.json"));
        QVERIFY(QString::fromStdString(f.form->StatusText()).contains("folder run is going"));
        f.form->FolderCancel->click();
        WaitForTheRun(f);
        QVERIFY(f.form->FileOpenResult->isEnabled());
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
    }

    // A folder dropped starts its run, files dropped a run over them; what
    // is not a local file is not taken.
    void dropsStartRuns() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create();
        f.Activate();
        QVERIFY(f.form->acceptDrops());

        const DropOutcome web = Drop(f.form.get(), {QUrl("https://example.org/a.c")});
        QVERIFY(!web.enterAccepted);
        QVERIFY(!f.form->Folder->Running());

        const DropOutcome dropped = Drop(f.form.get(), {Url(folder)});
        QVERIFY(dropped.enterAccepted);
        QVERIFY(dropped.dropAccepted);
        QVERIFY(f.form->Folder->Running());
        WaitForTheRun(f);
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(f.form->FolderClasses->files.size(), std::size_t(3));
        QCOMPARE(f.form->ClassesList->count(), 1);

        Drop(f.form.get(), {Url(folder + "/src/b.c"), Url(folder + "/src/a.c")});
        WaitForTheRun(f);
        QCOMPARE(f.form->FolderClasses->files.size(), std::size_t(2));
        QCOMPARE(f.form->ClassesList->item(0)->text(), QString("6 lines, 2 copies, b.c:2-7"));

        Drop(f.form.get(), {Url(folder), Url(folder + "/c.c")});
        QVERIFY(!f.form->Folder->Running());
        QVERIFY(QString::fromStdString(f.form->StatusText()).contains("give one folder or files"));
    }

    // A folder on the command line is run at start-up, beside F=, whose file
    // is loaded and analysed as ever, and T=, which the run takes from the box
    // (the folder's class is 6 lines long, too short for 7).
    void commandLineFolderBesideTheParameters() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        const std::string one = f.WriteFile("one.c", Lines(kCopied) + Lines(kCopied));
        f.Create({"T=7", "F=" + one, folder});
        f.Activate();
        // The F= file is loaded and analysed at activation; the folder
        // run's classes then take the match list's place.
        QCOMPARE(f.form->State.FileName, one);
        QVERIFY(f.form->SourceRE->toPlainText().contains("int rest = total"));
        QVERIFY(f.form->State.Detector && f.form->State.Detector->HasLines());
        QCOMPARE(f.form->ThresholdEdit->text(), QString("7"));
        WaitForTheRun(f);
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(f.form->ClassesList->count(), 0);
    }

    // A parameter that is neither T=/F= nor a path is reported, not passed
    // over; it still counts as a parameter (the threshold then is 5).
    void commandLineWithoutSuchAPathSaysSo() {
        FormFixture f;
        f.settings = "[CONFIG]\r\nMINLINES=8\r\n";
        f.Create({f.Path("missing")});
        QVERIFY2(QString::fromStdString(f.form->StatusText()).contains("is no file or folder"),
                 f.form->StatusText().c_str());
        f.Activate();
        QVERIFY(!f.form->Folder->Running());
        QCOMPARE(f.form->ThresholdEdit->text(), QString("5"));
    }

    // Files on the command line make one run over them.
    void commandLineFiles() {
        FormFixture f;
        const std::string folder = WriteProject(f);
        f.Create({folder + "/src/a.c", folder + "/c.c", folder + "/src/b.c"});
        f.Activate();
        WaitForTheRun(f);
        QVERIFY(f.form->FolderViewShown());
        QCOMPARE(f.form->FolderClasses->files.size(), std::size_t(3));
        QCOMPARE(f.form->ClassesList->count(), 1);
    }
};

TWINSCOPE_GUI_TEST(FolderRunControlTest);

#include "FolderRunControlTest.moc"
