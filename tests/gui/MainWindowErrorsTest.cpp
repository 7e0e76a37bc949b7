// Errors at the top level: Load errors in the error box, errors that escape
// a handler, and errors while the window is created.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Application.h"
#include "Errors.h"
#include "FormFixture.h"
#include "GuiTestRegistry.h"
#include "MainWindowFiles.h"

using namespace twinscope::guitest;

class MainWindowErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(QGuiApplication::overrideCursor() == nullptr); }

    // --- Errors at the top level ---

    void loadErrorsReachTheErrorBox_data() {
        QTest::addColumn<QString>("file");  // written unless it starts with "missing"
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file cannot be opened") << "missing.txt"
                                               << ""
                                               << "Cannot open %path%: No such file or directory"
                                               << "";
        QTest::newRow("a folder") << "missing-folder"
                                  << ""
                                  << "Cannot open %path%"
                                  << "";
        QTest::newRow("one non-blank line") << "one.txt"
                                            << "\n\nonly\n"
                                            << "The listing has fewer than two non-blank lines"
                                            << "1 only";
        QTest::newRow("empty file") << "empty.txt"
                                    << ""
                                    << "The listing has fewer than two non-blank lines"
                                    << "";
        QTest::newRow("number too large") << "big.txt"
                                          << "4294967296 a\n2 b\n"
                                          << "4294967296"
                                          << "";
    }
    void loadErrorsReachTheErrorBox() {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FormFixture f;
        WriteStandardFiles(f);
        const std::string path = f.Path(file.toStdString());
        if (file == "missing-folder") {
            QVERIFY(QDir(f.dir.path()).mkdir(file));
        } else if (!file.startsWith("missing")) {
            f.WriteFile(file.toStdString(), content.toStdString());
        }
        TForm1& form = f.Create(Parameters(f, {"F=%code.c%"}));
        f.Activate();
        QVERIFY(!form.MatchLines().empty());
        form.SetStatusText("before");
        f.dialogs.openAnswers.push_back(path);
        // Through the event loop's dispatch, as a user's click.
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        message.replace("%path%", QString::fromStdString(path));
        QVERIFY2(QString::fromStdString(f.dialogs.errors[0]).contains(message),
                 f.dialogs.errors[0].c_str());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(ViewText(form.SourceRE), shown);
        QVERIFY(form.MatchLines().empty());
        QCOMPARE(form.StatusText(), std::string("before"));
        // And the window goes on.
        f.dialogs.openAnswers.push_back(f.Path("code.c"));
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        QCOMPARE(f.dialogs.errors.size(), std::size_t(1));
        QCOMPARE(RunLengths(form), QList<int>({6, 14}));
    }

    void handlerErrorsAreRaisedToTheCaller() {
        FormFixture f;
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(f.Path("nothing-here.txt"));
        QVERIFY_THROWS_EXCEPTION(twinscope::LoadError, form.LoadButtonClick());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void applicationCatchesWhatEscapesAHandler_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("insideTheWindow");
        QTest::addColumn<QString>("message");
        QTest::newRow("engine error")
            << 0 << true << "Cannot open x.txt: No such file or directory";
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
        QVERIFY(qobject_cast<twinscope::Application*>(QCoreApplication::instance()) != nullptr);
        const std::size_t fallbackBefore = FallbackDialogs().errors.size();
        FormFixture f;
        TForm1& form = f.Create();
        Thrower thrower(insideTheWindow ? static_cast<QObject*>(&form) : nullptr, kind);
        QEvent event(QEvent::User);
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
        const bool result = twinscope::RunShowingErrors(dialogs, [kind] {
            switch (kind) {
                case 1:
                    throw twinscope::LoadError("Cannot open a.ini: Permission denied");
                case 2:
                    throw std::logic_error("bad thing");
                case 3:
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

TWINSCOPE_GUI_TEST(MainWindowErrorsTest);

#include "MainWindowErrorsTest.moc"
