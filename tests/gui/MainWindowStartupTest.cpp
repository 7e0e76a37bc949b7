// Start-up of the main window: settings file, command line, the first
// activation and its run of the F= file.
#include <sys/stat.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include "app/gui/MatchListModel.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

// Checks how the main window starts: settings and command-line parameters are given to the
// fixture, Create builds the form, and Activate triggers the one-time start that creates the
// detector, fills the threshold box and runs the F= file. Tests set f.settings before Create,
// because the comment rules are already in the form when Create returns, and look at the detector
// after Activate, because it is null until then. Outcomes are read from form.State, the views and
// the fixture's record of messages and errors.
class MainWindowStartupTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and data row, so an override cursor that an earlier start-up run
    // failed to restore is caught here.
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Start-up: settings file, command line, first activation ---

    void startup_data() {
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
        // Giving any parameter without T= overrides the settings: the 8 is replaced by 0, and 0,
        // like the 1 in the next row, ends up as 5. That is why the 6-line match is found in spite
        // of MINLINES=8.
        QTest::newRow("MINLINES 8 and only F=: the command line sets 0, shown as 5")
            << minLines8 << QStringList({"F=%code.c%"}) << "5" << true << QList<int>({6, 14}) << 1;
        QTest::newRow("T=1 means 5")
            << "-" << QStringList({"T=1"}) << "5" << false << QList<int>() << 0;
        // 12 applies to the very first run, so the 6-line match is dropped and the 14-line one
        // stays.
        QTest::newRow("T=12 and F=: analysed with 12 at once")
            << "-" << QStringList({"T=12", "F=%code.c%"}) << "12" << true << QList<int>({14}) << 1;
        QTest::newRow("lower-case t= and f=")
            << "-" << QStringList({"f=%code.c%", "t=6"}) << "6" << true << QList<int>({6, 14}) << 1;
        QTest::newRow("F= naming a missing file: no start-up run")
            << "-" << QStringList({"F=%missing.c%"}) << "5" << false << QList<int>() << 0;
        // 120 - 100 gives a step of 20, which stops the run after the listing has been shown.
        QTest::newRow("numbers 100, 120: shown, not analysed")
            << "-" << QStringList({"F=%step20.txt%"}) << "5" << true << QList<int>() << 20;
        // The lines are renumbered for the view, but the step is not worked out again from the new
        // numbers, so it stays 0 and nothing is compared. Load differs here: it does read them
        // again.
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
        // Creating the form must not start the work: the detector and the box text both wait for
        // the first activation.
        QVERIFY(form.State.Detector == nullptr);  // created at activation
        QVERIFY(form.ThresholdEdit->text().isEmpty());
        f.Activate();

        QVERIFY(form.Activated());
        QCOMPARE(form.ThresholdEdit->text(), box);
        // The box, State.Threshold and the detector must agree after start-up, so one expected
        // value checks all three.
        QCOMPARE(form.State.Threshold, box.toInt());
        QVERIFY(form.State.Detector != nullptr);
        QCOMPARE(DetectorThreshold(form), box.toInt());
        QCOMPARE(!ViewText(form.SourceRE).isEmpty(), listingShown);
        QCOMPARE(RunLengths(form), runLengths);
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
        // The old number stays in the line as text behind the new one, so 10 A is shown as 1 10 A.
        QCOMPARE(form.SourceRE->RowText(0), QString("1 10 A"));
        QCOMPARE(form.SourceRE->RowText(3), QString("4 02 D"));
        // Loading the same file reads the numbers before the space and analyses it.
        f.dialogs.openAnswers.push_back(f.Path("falling.txt"));
        form.LoadButtonClick();
        QCOMPARE(form.State.LineStep, 1);
        QVERIFY(form.State.Detector->HasLines());
        QVERIFY(QString::fromStdString(form.StatusText()).startsWith("Processed 4 lines in "));
    }

    // The bundled example and its settings, as the README's run command
    // starts the window: analysed at once, every match at least MINLINES long.
    void bundledExampleAtStartup() {
        FormFixture f;
        // The paths are built from the source folder given at compile time, so the test does not
        // depend on the working directory.
        QFile ini(TWINSCOPE_SOURCE_DIR "/resources/settings/c-like.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        f.settings = ini.readAll().toStdString();
        TForm1& form = f.Create({"F=" TWINSCOPE_SOURCE_DIR "/resources/examples/example.c"});
        f.Activate();
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(form.WholeLineCommentRules && form.BlockCommentRules && form.AppendedCommentRules);
        const QList<int> lengths = RunLengths(form);
        // Without this check the loop below would pass on an empty list and prove nothing.
        QVERIFY(!lengths.isEmpty());
        for (int n : lengths) {
            QVERIFY(n >= form.State.Threshold);
        }
    }

    void settingsRulesReachTheDetector() {
        FormFixture f;
        f.settings = kCommentRules;
        TForm1& form = f.Create();
        // The settings are parsed during Create, so the rules can be checked before activation;
        // passing them on to the detector happens in Activate. A kind of rule the settings leave
        // out is an empty optional in the form and a null pointer in the detector.
        QVERIFY(form.WholeLineCommentRules.has_value());
        QCOMPARE(form.WholeLineCommentRules->Count(), 1);
        QVERIFY(!form.BlockCommentRules.has_value());
        f.Activate();
        QCOMPARE(form.ThresholdEdit->text(), QString("8"));
        QVERIFY(form.State.Detector->Rules().WholeLineMarkers() != nullptr);
        // The pointers are dereferenced so that the rules themselves are compared, not their
        // addresses.
        QVERIFY(*form.State.Detector->Rules().WholeLineMarkers() == *form.WholeLineCommentRules);
        QVERIFY(form.State.Detector->Rules().AppendedMarkers() == nullptr);
    }

    void activationHappensOnce() {
        FormFixture f;
        WriteStandardFiles(f);
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        const twinscope::DupDetector* detector = form.State.Detector.get();
        // The 9 and the emptied list are traces that a second activation would wipe out: it would
        // write 5 into the box and run the F= file again, bringing the matches back.
        form.ThresholdEdit->setText("9");
        form.MatchList->Clear();
        // The focus coming back (after a dialog, say) does not activate again.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
        // Three ways back are tried in turn: the window event, a direct call of the handler, and
        // hiding and showing the form. processEvents delivers what the last one has queued before
        // the checks.
        form.FormActivate();
        form.hide();
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.State.Detector.get(), detector);
        QCOMPARE(form.ThresholdEdit->text(), QString("9"));
        QVERIFY(form.MatchLines().empty());
    }

    // The F= file is refused unless it is a text file: a FIFO fed by a
    // program would otherwise be read until memory runs out.
    void startupErrorsReachTheErrorBox_data() {
        QTest::addColumn<QByteArray>("content");  // "<fifo>": a FIFO with no writer
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The view is filled before this error is raised, so the renumbered line stays visible.
        // The other rows fail earlier and leave the view empty.
        QTest::newRow("one non-blank line")
            << QByteArray("only line\n\n") << "fewer than two non-blank lines"
            << "1 only line\n";
        // 99999999999 is above 4294967295, the largest value 32 bits can hold.
        QTest::newRow("number too large for 32 bits")
            << QByteArray("99999999999 a\n2 b\n") << "99999999999"
            << "";
        QTest::newRow("a FIFO") << QByteArray("<fifo>") << "%path%: not a regular file"
                                << "";
        // The length is given because the content has NUL bytes, at which a plain C string would
        // end: two lines of 4 bytes and two NULs make 10.
        QTest::newRow("binary") << QByteArray("1 a\n2 b\n\0\0", 10)
                                << "Cannot analyse %path%: the file looks binary"
                                << "";
    }
    void startupErrorsReachTheErrorBox() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FormFixture f;
        const std::string path = f.Path("bad.txt");
        if (content == "<fifo>") {
            // Opening a FIFO for reading normally blocks until a writer appears, and none does
            // here. The file type therefore has to be checked before the open, or the test would
            // hang instead of failing.
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else {
            f.WriteFile("bad.txt", content.toStdString());
        }
        TForm1& form = f.Create(Parameters(f, {"F=%bad.txt%"}));
        f.Activate();
        // One error per failed start: the box must not appear twice for the same file.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        message.replace("%path%", QString::fromStdString(path));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        // The program goes on with what was done: the detector exists and
        // the listing may be on view.
        QVERIFY(form.State.Detector != nullptr);
        // The expected text loses its final line break before the comparison.
        QCOMPARE(ViewText(form.SourceRE), shown.trimmed());
        QVERIFY(form.MatchLines().empty());
    }
};

TWINSCOPE_GUI_TEST(MainWindowStartupTest);

#include "MainWindowStartupTest.moc"
