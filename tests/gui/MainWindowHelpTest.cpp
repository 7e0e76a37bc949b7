// Help: where the help file is looked for, and the viewer that shows it.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "app/gui/Dialogs.h"
#include "app/gui/HelpViewer.h"
#include "engine/Errors.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

// Checks how the window finds its help file and how the viewer shows it. The first tests fill a
// temporary folder in different ways and let the Help command search; FakeDialogs records either
// the path shown or the message that nothing was found. The later tests leave out the main window
// and use StandardDialogs or HelpViewer directly with the file from the source tree. They look at
// the viewer's text, ownership, position and closing.
class MainWindowHelpTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Help ---

    void helpBesideTheProgram() {
        FormFixture f;
        const std::string help = f.WriteFile("Twinscope.Hlp", "<html><body>Help</body></html>");
        TForm1& form = f.Create();
        form.HelpMenu->trigger();
        // Comparing the whole list also proves that help was asked for exactly once.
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
        // cleanPath folds the "..": with the program in /tmp/abc the second candidate is
        // /tmp/share/twinscope/Twinscope.Hlp.
        QCOMPARE(candidates[1],
                 QDir::cleanPath(f.dir.path() + "/../share/twinscope/Twinscope.Hlp").toStdString());
        // The third folder is fixed at build time and lies outside the fixture, so a file there
        // cannot be ruled out. The candidate checks above have run by then; only the message can't
        // be provoked.
        if (QFile::exists(QString::fromStdString(candidates[2]))) {
            QSKIP("Twinscope is installed on this machine");
        }
        form.HelpMenu->trigger();
        QVERIFY(f.dialogs.helpShown.empty());
        QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(f.dialogs.messages[0].caption, std::string("Help"));
        const QString text = QString::fromStdString(f.dialogs.messages[0].text);
        QVERIFY(text.contains("Twinscope.Hlp was not found"));
        // The message must name every place searched, so that the user knows where the file can be
        // put.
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
        LaunchInfo launch;
        // With the program in prefix/bin, the step up and over leads to prefix/share/twinscope. No
        // file lies beside the program, so the first candidate fails and the second has to be
        // taken.
        launch.programPath = f.Path("prefix/bin/twinscope");
        launch.settingsPath = "";
        // The form works with the fixture's dialogs; it is declared after the fixture and so is
        // destroyed before them.
        TForm1 form(launch, f.dialogs);
        form.HelpMenuClick();
        QCOMPARE(f.dialogs.helpShown, std::vector<std::string>({help}));
    }

    void helpViewerShowsTheBundledFile() {
        twinscope::HelpViewer viewer;
        // The macro has to expand to a string literal, since it is joined to the path by literal
        // concatenation.
        viewer.ShowFile(TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp");
        const QString text = viewer.Browser()->toPlainText();
        for (const char* part : {"Twinscope", "[CONFIG]", "MINLINES", "WholeLineComment", "T=12",
                                 "F=", "Save Report", "Split Vertical", "twinscope-cli"}) {
            // The second argument prints the missing part; without it a failure would not tell
            // which one was absent.
            QVERIFY2(text.contains(part), part);
        }
        // The viewer itself throws on an unreadable file and leaves the reporting to its caller.
        QVERIFY_THROWS_EXCEPTION(twinscope::LoadError, viewer.ShowFile("/no/such/Twinscope.Hlp"));
    }

    void standardHelpViewerIsOneWindowOwnedByTheMainWindow() {
        twinscope::StandardDialogs dialogs;
        QWidget owner;
        const std::string path = TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp";
        dialogs.ShowHelp(&owner, path);
        const auto viewers = owner.findChildren<twinscope::HelpViewer*>();
        QCOMPARE(viewers.size(), 1);
        // The owner is never shown. A plain child of a hidden widget could not be visible, so this
        // holds only because the viewer is a window of its own.
        QVERIFY(viewers[0]->isVisible());
        QVERIFY(viewers[0]->isWindow());
        QVERIFY(viewers[0]->Browser()->toPlainText().contains("The settings file"));
        dialogs.ShowHelp(&owner, path);
        // A second request reuses the viewer instead of stacking up another. The child count shows
        // it, since the viewer is parented to the owner.
        QCOMPARE(owner.findChildren<twinscope::HelpViewer*>().size(), 1);
    }

    // The viewer opens over the window that asked for it, not in a corner
    // of the desktop.
    void helpViewerOpensCentredOverTheMainWindow() {
        twinscope::StandardDialogs dialogs;
        QWidget owner;
        owner.setGeometry(300, 200, 1000, 800);
        owner.show();
        // Frame sizes are known only once the window system has shown the window, and the centring
        // compares frames, not client areas.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        dialogs.ShowHelp(&owner, TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp");
        const auto* viewer = owner.findChild<twinscope::HelpViewer*>();
        QVERIFY(viewer != nullptr);
        const QPoint offset = viewer->frameGeometry().center() - owner.frameGeometry().center();
        // One pixel of slack covers rounding: the centre of a rectangle with an even width or
        // height falls between two pixels.
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
    }

    void helpViewerCloseKeys_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Ctrl+W") << "Ctrl+W";
        QTest::newRow("Close button") << "button";
    }
    void helpViewerCloseKeys() {
        QFETCH(QString, how);
        twinscope::HelpViewer viewer;
        viewer.ShowFile(TWINSCOPE_SOURCE_DIR "/resources/Twinscope.Hlp");
        viewer.show();
        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        // The text browser gets the focus because a reader's keys arrive there. Esc and Ctrl+W
        // must work from it and not be swallowed as text keys.
        viewer.Browser()->setFocus(Qt::OtherFocusReason);
        QVERIFY(viewer.CloseButton() != nullptr);
        // The "&" marks the mnemonic and may stand before any letter, so it is removed before the
        // comparison.
        QCOMPARE(viewer.CloseButton()->text().remove('&'), QString("Close"));
        if (how == "Esc") {
            QTest::keyClick(viewer.Browser(), Qt::Key_Escape);
        } else if (how == "Ctrl+W") {
            QTest::keyClick(viewer.Browser(), Qt::Key_W, Qt::ControlModifier);
        } else {
            QTest::mouseClick(viewer.CloseButton(), Qt::LeftButton);
        }
        // Polls for a while, since closing need not be finished when the key or click returns.
        QTRY_VERIFY(!viewer.isVisible());
    }
};

TWINSCOPE_GUI_TEST(MainWindowHelpTest);

#include "MainWindowHelpTest.moc"
