// Errors at the top level: Load errors in the error box, errors that escape
// a handler, and errors while the window is created.
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include "app/gui/Application.h"
#include "engine/Errors.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/MainWindowFiles.h"

using namespace twinscope::guitest;

// Feeds errors into the main window's code at three levels and checks where each ends: in a dialog
// box, in the fallback box or with the caller. Slots ending in _data supply rows to the slot of
// the same name. The Load test first completes a good run, so the later checks for emptied views
// have something to lose. A handler called directly throws to its caller, while a click or a sent
// event passes through the application object, which turns the exception into a box. FakeDialogs
// supplies queued file names and records the boxes.
class MainWindowErrorsTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before every test row, so an override cursor left behind by one row stops
    // the next at once.
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Errors at the top level ---

    // A failed Load leaves no summary of the earlier run in the status bar.
    void loadErrorsReachTheErrorBox_data() {
        // Written as content unless it starts with "missing" or is "fifo".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // Matched as a part of the box's text, so a row may give only the telling piece. The test
        // replaces %path% with the real path, which differs from run to run.
        QTest::addColumn<QString>("message");
        // What SourceRE holds after the failed Load, not what the file contains.
        QTest::addColumn<QString>("shown");
        QTest::newRow("file cannot be opened")
            << "missing.txt" << QByteArray() << "Cannot open %path%: No such file or directory"
            << "";
        QTest::newRow("a folder") << "missing-folder" << QByteArray() << "Cannot open %path%"
                                  << "";
        QTest::newRow("a FIFO") << "fifo" << QByteArray()
                                << "Cannot open %path%: not a regular file"
                                << "";
        QTest::newRow("one non-blank line") << "one.txt" << QByteArray("\n\nonly\n")
                                            << "The listing has fewer than two non-blank lines"
                                            << "1 only";
        QTest::newRow("empty file")
            << "empty.txt" << QByteArray() << "The listing has fewer than two non-blank lines"
            << "";
        // 4294967296 is 2^32, one more than a 32-bit unsigned number can hold.
        QTest::newRow("number too large")
            << "big.txt" << QByteArray("4294967296 a\n2 b\n") << "4294967296"
            << "";
        // The first literal is split because "E" is a hex digit and would be read as part of \x7f.
        // The explicit length 7 counts 0x7f, "ELF" and three more bytes; nine zeros bring it to
        // 16. The first zero byte is therefore at offset 7, well inside the 8192 bytes named in
        // the message.
        const QByteArray executable = QByteArray(
                                          "\x7f"
                                          "ELF\x02\x01\x01",
                                          7) +
                                      QByteArray(9, '\0') + QByteArray(490000, 'x');
        QTest::newRow("an executable") << "a.out" << executable
                                       << "Cannot analyse %path%: the file looks binary (a zero "
                                          "byte among its first 8192 bytes)"
                                       << "";
        // The length must be given, since a QByteArray built from a bare C string stops at the
        // first zero. Three lines of 4 bytes make 12, and the zero with the two bytes after it
        // makes 15.
        QTest::newRow("lines, then a zero byte")
            << "mixed.txt" << QByteArray("1 a\n2 b\n3 c\n\0\x01\x02", 15) << "looks binary"
            << "";
    }
    void loadErrorsReachTheErrorBox() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FormFixture f;
        WriteStandardFiles(f);
        const std::string path = f.Path(file.toStdString());
        // Tested before the prefix check below, which also matches this name. "missing.txt" falls
        // through all the branches, so nothing is created for it.
        if (file == "missing-folder") {
            QVERIFY(QDir(f.dir.path()).mkdir(file));
        } else if (file == "fifo") {
            // A blocking open of a FIFO for reading waits until a writer appears, and there is
            // none here. The file's kind has to be found out before such an open, or this row
            // would hang instead of failing.
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else if (!file.startsWith("missing")) {
            f.WriteFile(file.toStdString(), content.toStdString());
        }
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        QVERIFY(!form.MatchLines().empty());
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        form.LoadButtonClick();
        // Proves that there is a summary to lose; without it the empty status text expected
        // further down could pass trivially.
        QVERIFY(form.StatusText().starts_with("Processed "));
        f.dialogs.openAnswers.push_back(path);
        // Through the event loop's dispatch, as a user's click.
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        // The click is delivered synchronously, so the box has been recorded by the time the call
        // returns.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        message.replace("%path%", QString::fromStdString(path));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(ViewText(form.SourceRE), shown);
        QVERIFY(form.MatchLines().empty());
        QCOMPARE(form.StatusText(), std::string());
        // And the window goes on.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        // Still 1, the box from the failed Load: the second Load added none.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        // The 6-line block stands before the 14-line block in the list, although the 14-line one
        // comes first in the file.
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    void handlerErrorsAreRaisedToTheCaller() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("nothing-here.txt"));
        // Called directly, the handler has no event dispatch around it to catch the error. The
        // cursor check that follows shows that a wait cursor does not outlive the exception.
        QVERIFY_THROWS_EXCEPTION(twinscope::LoadError, form.LoadButtonClick());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void applicationCatchesWhatEscapesAHandler_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("insideTheWindow");
        QTest::addColumn<QString>("message");
        QTest::newRow("engine error")
            << 0 << true << "Cannot open x.txt: No such file or directory";
        // An exception from outside the engine gets the prefix "Unexpected error: " before its
        // what() text, while a LoadError is shown word for word.
        QTest::newRow("other exception") << 1 << true << "Unexpected error: out of range";
        QTest::newRow("outside any window: the fallback box") << 0 << false << "";
    }
    void applicationCatchesWhatEscapesAHandler() {
        QFETCH(int, kind);
        QFETCH(bool, insideTheWindow);
        QFETCH(QString, message);
        class Thrower : public QObject {
        public:
            Thrower(QObject* parent, int kind) : QObject(parent), kind_(kind) {}
            bool event(QEvent* e) override {
                // Only the User event throws. Other events sent to the object, such as those Qt
                // sends by itself, take the normal path.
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
        // Precondition for the rest: a plain QApplication would let the exception pass out of
        // sendEvent.
        QVERIFY(qobject_cast<twinscope::Application*>(QCoreApplication::instance()) != nullptr);
        // The fallback dialogs are shared beyond this test, so the check compares growth and not
        // an absolute count.
        const std::size_t fallbackBefore = FallbackDialogs().errors.size();
        FormFixture f;
        TForm1& form = f.Create();
        // The parent decides which window's dialogs report the error. Declared after the fixture,
        // the object is destroyed first and leaves its parent's child list; a parent that went
        // first would try to delete a stack object.
        Thrower thrower(insideTheWindow ? static_cast<QObject*>(&form) : nullptr, kind);
        QEvent event(QEvent::User);
        // True is expected although the handler threw: the application reports the event as
        // handled.
        QVERIFY(QCoreApplication::sendEvent(&thrower, &event));
        // Exactly one box, in the window's dialogs or else in the fallback.
        QCOMPARE(f.dialogs.errors.size(), std::size_t(insideTheWindow ? 1 : 0));
        QCOMPARE(FallbackDialogs().errors.size(), fallbackBefore + (insideTheWindow ? 0 : 1));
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
        // The return value tells the caller whether creation succeeded, and the box tells the user
        // why it did not. Both are checked, because a false without a box would end silently.
        const bool result = twinscope::RunShowingErrors(dialogs, [kind] {
            switch (kind) {
                case 1:
                    throw twinscope::LoadError("Cannot open a.ini: Permission denied");
                case 2:
                    throw std::logic_error("bad thing");
                case 3:
                    // An int is no std::exception, so only a catch-all handler can stop it, and
                    // there is no text to pass on.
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
};

// The .moc include below has to follow the class: the class is declared in a .cpp file, and its
// meta-object, through which QTest finds the slots, is defined there.
TWINSCOPE_GUI_TEST(MainWindowErrorsTest);

#include "MainWindowErrorsTest.moc"
