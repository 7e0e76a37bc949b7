// Exit and close: what the window releases, and the end of the program.
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "app/gui/Dialogs.h"
#include "app/gui/HelpViewer.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

class MainWindowExitTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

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
        form.FileList.emplace();
        QVERIFY(form.SourceLines && form.State.Detector && form.WholeLineCommentRules);
        if (viaExit) {
            form.FileExitMenu->trigger();
        } else {
            form.close();
        }
        QVERIFY(!form.isVisible());
        QVERIFY(!form.SourceLines);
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
            QCoreApplication::exit(3);
        });
        guard.start(10000);
        QTimer::singleShot(0, form.FileExitMenu, &QAction::trigger);
        QGuiApplication::setQuitOnLastWindowClosed(true);
        const int status = QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(!guardFired);
        QCOMPARE(status, 0);
        QVERIFY(!form.isVisible());
    }
};

TWINSCOPE_GUI_TEST(MainWindowExitTest);

#include "MainWindowExitTest.moc"
