// The Load command and the analysis run: status text, threshold box, line
// step, the wrap warning, and what a run leaves of the split and multi-file state.
#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/gui/MatchListModel.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/HandMadeMatches.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

// Drives the main window's Load command and RunAnalysis from end to end and checks what a run
// leaves in the form. Each test builds its own FormFixture, creates the form, usually activates
// it, queues a file name in dialogs.openAnswers and starts Load; some fill SourceLines by hand and
// call RunAnalysis directly. Results are read from form.State, the views, the status text and the
// dialogs the fixture recorded. The answer must be queued before Load starts, since an empty queue
// counts as a cancelled dialog, and the threshold box must be set before the run that reads it.
class MainWindowLoadTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row, so a wait cursor left
    // behind by one run makes the next test fail here.
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Load and the analysis run ---

    void loadThroughTheSeamAndStatusText() {
        FormFixture f;
        // 300 lines of which 50 are blank.
        std::string text;
        // Every sixth line holds just spaces, so 300 / 6 = 50 lines are blank and 250 stay in the
        // listing. The text repeats every 40 values of i, which gives the run duplicates to find.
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
        // The file has no line numbers, so the listing adds them, padded to the width of the
        // highest: 250 has three digits, hence 001.
        QCOMPARE(form.SourceRE->RowText(0), QString("001 line 0;"));
        const QString status = QString::fromStdString(form.StatusText());
        // The time differs from run to run, so the pattern accepts any number of milliseconds but
        // fixes the rest of the text from start to end.
        QVERIFY2(QRegularExpression("^Processed 250 lines in \\d+ milliseconds$")
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QVERIFY(!form.MatchLines().empty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The start-up run fills the view and the match list first, so there is something a cancelled
    // Load could spoil. The 9 typed into the box must not reach the state or the detector either:
    // Load may take the box over only once a file has been chosen.
    void loadCancelledChangesNothing() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        const QString listing = ViewText(form.SourceRE);
        const auto lines = form.MatchLines();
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
        // Matches of 6 and 14 lines are what code.c gives at the default threshold of 5; other
        // tests use the same pair as the sign of a normal run.
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    // Two values are tracked apart: the detector's own threshold and State.Threshold. Load copies
    // a usable box value to both. A box that is 1, empty or not a number leaves State.Threshold at
    // 5, and the detector then falls to 3 if an earlier run counts, or keeps its 5 if not.
    void thresholdBox_data() {
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<bool>("viaLoad");  // else as the multi-file run does it
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("detectorThreshold");
        QTest::addColumn<int>("threshold");
        QTest::newRow("Load, 7") << false << true << "7" << 7 << 7;
        QTest::newRow("Load, 7 after a run") << true << true << "7" << 7 << 7;
        QTest::newRow("Load, 1 after a run") << true << true << "1" << 3 << 5;
        QTest::newRow("Load, empty after a run") << true << true << "" << 3 << 5;
        QTest::newRow("Load, not a number after a run") << true << true << "7a" << 3 << 5;
        // The box accepts Pascal-style hexadecimal: $C is 12, while 7a without the dollar sign is
        // no number at all.
        QTest::newRow("Load, hexadecimal $C") << true << true << "$C" << 12 << 12;
        QTest::newRow("Load, empty, detector without lines") << false << true << "" << 5 << 5;
        QTest::newRow("Load, 1, detector without lines") << false << true << "1" << 5 << 5;
        // A direct RunAnalysis leaves State.Threshold at 5 whatever the box says. The 9 reaches
        // the detector when it already holds lines; in the last row it holds none, so the detector
        // stays at 5.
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
        // The first Load runs with the box still at its initial 5, so the detector holds lines and
        // a threshold of 5 before the box is changed. That makes a later 3 the result of the
        // second run alone.
        if (earlierRun) {
            f.dialogs.openAnswers.push_back(f.Path("code.c"));
            form.LoadButtonClick();
            QVERIFY(form.State.Detector->HasLines());
            QCOMPARE(DetectorThreshold(form), 5);
        }
        form.ThresholdEdit->setText(box);
        if (viaLoad) {
            f.dialogs.openAnswers.push_back(f.Path("code.c"));
            form.LoadButtonClick();
        } else {
            // Filling a fresh SourceLines and calling RunAnalysis skips the part of Load that
            // stores the box value in State.Threshold.
            form.SourceLines.emplace();
            form.SourceLines->LoadFromFile(f.Path("code.c"));
            form.RunAnalysis(*form.SourceLines);
        }
        QCOMPARE(DetectorThreshold(form), detectorThreshold);
        QCOMPARE(form.State.Threshold, threshold);
        QVERIFY(f.dialogs.errors.empty());
    }

    // The step is the second line number minus the first: 21 - 10 gives 11 and 200 - 100 gives
    // 100, and both stop the run before the comparison. Steps of 1 and 10 are analysed. The
    // listing is shown in either case, so a user still sees the file that was not analysed.
    void lineStep_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("lineStep");
        QTest::addColumn<bool>("analysed");
        QTest::newRow("10, 20, 30") << "10 a\n20 b\n30 c\n40 d\n" << 10 << true;
        QTest::newRow("100, 200") << "100 a\n200 b\n300 c\n" << 100 << false;
        QTest::newRow("10, 21") << "10 a\n21 b\n30 c\n" << 11 << false;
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
        // Both marks are set to values a completed run changes: the status text is replaced and
        // the split button enabled again. Without them a run that stopped early would look the
        // same as one that finished.
        form.SetStatusText("before");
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
        // The detector is normally created at activation, so here RunAnalysis has to create it
        // itself, with the default threshold of 5.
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
        // The carriage return splits this entry in the view, giving four text lines for three
        // listing lines. Every row after it sits one lower than its listing number, which is why
        // the warning speaks of colouring that may be offset.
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
        // Very long lines must stay one row each. Three lines and the empty last one make 4 rows,
        // so the view holds no more lines than the listing and no message appears.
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
        // The split and multi-file state is set by hand, flags and widgets together, so the test
        // depends on no split command. Load has to undo both kinds: a flag reset without its
        // widget would leave a split view on screen that the state denies.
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
        // isVisibleTo asks whether the widget would show if the form did, so the result does not
        // depend on the window being on screen.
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
        // A line is planted in the match list first. No run has filled it yet, so without this the
        // later check for an empty list would pass even if the run forgot to clear it.
        twinscope::SetHandMadeLines(*form.MatchList,
                                    {"Matched 9 executable lines starting at 1 and 20"});
        f.dialogs.openAnswers.push_back(f.Path("comments.c"));
        form.LoadButtonClick();
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(form.MatchLines().empty());
        QVERIFY(!form.State.Detector->HasLines());
        const QString status = QString::fromStdString(form.StatusText());
        // The blank line is dropped before counting, so four file lines give 3 processed ones. The
        // added sentence tells the user why the match list is empty.
        QVERIFY2(QRegularExpression("^Processed 3 lines in \\d+ milliseconds\\. No executable "
                                    "lines remain, so nothing was compared\\.$")
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QVERIFY(form.SplitVertButton->isEnabled());
        // The window goes on: the next Load analyses as usual.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        // Of the two matches in code.c, 6 is below 8 and drops out; 14 remains.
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
        // The detector stores the threshold less one, so 7 here stands for the 8 from the settings
        // and the 2 below stands for 3. State.Threshold keeps the 8.
        QCOMPARE(form.State.Detector->ThresholdLess1, 7);
        form.ThresholdEdit->setText("1");
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        QCOMPARE(form.State.Detector->ThresholdLess1, 2);
        QCOMPARE(form.State.Threshold, 8);
    }

    // The match list is narrow; the tooltip of each line gives its whole
    // text and the lines of both copies in the file, blank lines counted.
    // A listing that was never read from a file has no places to name.
    void matchToolTipNamesThePlacesInTheFile() {
        FormFixture f;
        const std::string path =
            f.WriteFile("gaps.c", "x;\n\n" + Lines(kBlock) + "\n\ny;\n" + Lines(kBlock));
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(path);
        form.LoadButtonClick();
        QCOMPARE(form.MatchLines(),
                 std::vector<std::string>{"Matched 5 executable lines starting at 02 and 08"});
        const QAbstractItemModel* model = form.DupListBox->model();
        const QString file = QString::fromStdString(path);
        QCOMPARE(model->data(model->index(0, 0), Qt::ToolTipRole).toString(),
                 "Matched 5 executable lines starting at 02 and 08\n" + file + ":3\u20137 \u2194 " +
                     file + ":11\u201315");

        // The same block twice, appended in memory, still gives one match, but its tooltip is just
        // the match text. It also shows that the places from the earlier file do not linger in the
        // model.
        form.SourceLines.emplace();
        for (const std::string& line : kBlock) {
            form.SourceLines->Append(line);
        }
        for (const std::string& line : kBlock) {
            form.SourceLines->Append(line);
        }
        form.RunAnalysis(*form.SourceLines);
        QCOMPARE(form.MatchLines().size(), std::size_t(1));
        QCOMPARE(model->data(model->index(0, 0), Qt::ToolTipRole).toString(),
                 QString::fromStdString(form.MatchLines()[0]));
    }

    // A listing numbered from 0 stops the translation at its head: no lines
    // to compare, but no empty translation either. The status text is the
    // plain summary, and the detector, holding no lines, keeps its threshold
    // for the next Load with the box below 2.
    void headWithoutALineNumberIsNoEmptyRun_data() {
        QTest::addColumn<bool>("atStartup");
        QTest::newRow("Load") << false;
        QTest::newRow("F= at start-up") << true;
    }
    void headWithoutALineNumberIsNoEmptyRun() {
        QFETCH(bool, atStartup);
        FormFixture f;
        WriteStandardFiles(f);
        const std::string zero = f.WriteFile("zero.txt", "0000 a\n0001 b\n0002 c\n");
        TForm1& form = f.Create(atStartup ? std::vector<std::string>{"F=" + zero}
                                          : std::vector<std::string>{});
        f.Activate();
        if (!atStartup) {
            f.dialogs.openAnswers.push_back(zero);
            form.LoadButtonClick();
            const QString status = QString::fromStdString(form.StatusText());
            QVERIFY2(QRegularExpression("^Processed 3 lines in \\d+ milliseconds$")
                         .match(status)
                         .hasMatch(),
                     qPrintable(status));
        }
        QVERIFY(f.dialogs.errors.empty());
        // The step is a valid 1, so the run is not stopped there; it is the 0 at the head that
        // leaves the detector without lines.
        QCOMPARE(form.State.LineStep, 1);
        QVERIFY(!form.State.Detector->HasLines());
        QVERIFY(form.MatchLines().empty());
        QCOMPARE(DetectorThreshold(form), 5);

        // The contrast with the run over nothing but comments: there the next Load with 1 in the
        // box drops the detector to 3, here it stays at 5 and the 6-line match is still found.
        form.ThresholdEdit->setText("1");
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        QCOMPARE(DetectorThreshold(form), 5);
        QCOMPARE(form.State.Threshold, 5);
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    // --- A picture for people to look at (not compared) ---

    void screenshotAfterARun() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        // The start-up run has already analysed code.c but writes no status text, so the file is
        // loaded again to have the summary in the picture.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        // Selecting the first match puts the window in the state a user sees after clicking a line
        // of the match list.
        form.DupListBox->setCurrentIndex(form.MatchList->index(0));
        const QString folder = TWINSCOPE_BINARY_DIR "/screenshots";
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/main-window.png";
        QVERIFY(form.grab().save(file));
        qInfo("screenshot: %s", qPrintable(file));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below; without it the
// meta-object code would be missing at link time.
TWINSCOPE_GUI_TEST(MainWindowLoadTest);

#include "MainWindowLoadTest.moc"
