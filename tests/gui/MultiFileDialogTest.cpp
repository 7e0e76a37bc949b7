// The multi-file dialog, driven through its real widgets: drops arrive as
// synthetic drag-and-drop events carrying file URLs, the open dialog and the
// message box are replaced by fakes.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/gui/Dialogs.h"
#include "app/gui/Unit2.h"
#include "tests/gui/GuiTestRegistry.h"

namespace {

// Checks how a file-picking dialog collects names, validates them and hands them back. A test
// builds real files in a temporary directory, feeds their names in through drops, the browse fake
// or text set directly, then presses a button by its object name. Names live only in the text box
// until "Return With Files" succeeds, so tests read the box for what was collected and the
// caller's list for what was handed back. The fakes write what they were asked into the fixture,
// which has to outlive the dialog that calls them.
struct ShownMessage {
    QString caption;
    QString text;
};

// A dialog with fake services that record what they were asked.
struct DialogFixture {
    // Handed to the dialog at construction and read by the tests after it closes. It is declared
    // before the dialog, so it is destroyed after it.
    twinscope::StringList result;
    // What the fake open dialog returns on its next call. It is read at call time, so a test can
    // change it between two presses; an empty list plays a cancelled dialog.
    QStringList browseAnswer;
    int browseCalls = 0;
    QWidget* browseParent = nullptr;
    std::vector<ShownMessage> messages;
    // Declared last and so destroyed first, while the members that the service callbacks write to
    // still exist.
    std::unique_ptr<TForm2> dialog;

    // The callbacks capture this, so a fixture must stay where it was built. The list starts with
    // one entry because an empty one could not show whether the dialog's constructor clears it.
    DialogFixture() {
        result.Append("left over from before");
        TForm2Services services;
        services.openFiles = [this](QWidget* parent) {
            ++browseCalls;
            browseParent = parent;
            return browseAnswer;
        };
        services.message = [this](QWidget*, const QString& caption, const QString& text) {
            messages.push_back({caption, text});
        };
        dialog = std::make_unique<TForm2>(nullptr, result, services);
        dialog->show();
    }

    QPlainTextEdit* FilesRE() const { return dialog->findChild<QPlainTextEdit*>("FilesRE"); }
    QPushButton* Button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    // One entry per text block. A document keeps at least one block, so an empty box gives a list
    // holding one empty string, not an empty list; tests for an empty box therefore use
    // toPlainText(). A final line break likewise shows up as an empty last entry.
    QStringList Lines() const {
        QStringList lines;
        for (QTextBlock b = FilesRE()->document()->begin(); b.isValid(); b = b.next()) {
            lines << b.text();
        }
        return lines;
    }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
};

// Failure ends the whole program through qFatal, because QVERIFY would only leave this function
// and cannot be used in one that returns a value. The QFile closes on return, so the content is
// written out before the caller uses the path. An existing file of that name is overwritten.
QString MakeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = "x\n") {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot create %s", qPrintable(path));
    }
    return path;
}

QList<QUrl> FileUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) {
        urls << QUrl::fromLocalFile(p);
    }
    return urls;
}

// What a drag from a file manager delivers: enter, move, drop, each a real
// event sent to the widget under the pointer. Returns whether the drop was
// taken, and the action the target chose.
struct DropOutcome {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
// The events are sent synchronously, so they can point at mime data on the stack. All three are
// sent even when the enter event was refused; the caller reads the outcome to see what was taken.
DropOutcome DropUrls(QWidget* target, const QList<QUrl>& urls,
                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QMimeData data;
    data.setUrls(urls);
    DropOutcome outcome;
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    outcome.dropAccepted = drop.isAccepted();
    // Read after delivery, because a handler may replace the proposed action.
    outcome.action = drop.dropAction();
    return outcome;
}

// Returns the colour of the line's first fragment and clears uniform when a later fragment
// differs. Text with no foreground set reads as black, the colour of a default brush. A line
// without fragments gives an invalid colour, which does not equal black, and leaves uniform true.
QColor ColourOfLine(const QTextBlock& block, bool* uniform) {
    QColor colour;
    *uniform = true;
    bool first = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QColor c = it.fragment().charFormat().foreground().color();
        if (first) {
            colour = c;
            first = false;
        } else if (c != colour) {
            *uniform = false;
        }
    }
    return colour;
}

}  // namespace

// QTest runs the private slots as tests; a slot ending in _data supplies the rows for the test of
// the same name, which then runs once per row. Tests share no state: each makes its own dialog and
// its own temporary directory where it needs files.
class MultiFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAndControls() {
        QMainWindow owner;
        owner.setGeometry(100, 100, 900, 700);
        owner.show();
        twinscope::StringList result;
        TForm2 dialog(&owner, result, TForm2Services{});
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Drag & Drop Multiple Files"));
        QCOMPARE(dialog.size(), QSize(440, 307));
        // Equal limits mean the user cannot resize the dialog, which the fixed control positions
        // below rely on.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.font().pixelSize(), 11);
        // Centred on the main window (within a pixel of rounding).
        const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString("offset %1,%2").arg(offset.x()).arg(offset.y())));

        auto* files = dialog.findChild<QPlainTextEdit*>("FilesRE");
        QVERIFY(files);
        QCOMPARE(files->geometry(), QRect(8, 8, 425, 249));
        QCOMPARE(files->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(files->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(files->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(files->toPlainText().isEmpty());
        // Screen readers name the box; the buttons by their captions.
        QCOMPARE(QAccessible::queryAccessibleInterface(files)->text(QAccessible::Name),
                 QString("File names"));

        // The order of the rows matters: it is also the expected tab order after the text box.
        const struct {
            const char* name;
            QRect bounds;
            const char* caption;
        } buttons[] = {
            {"BrowseButton", QRect(8, 272, 105, 25), "Browse For Files"},
            {"CancelButton", QRect(208, 272, 67, 25), "Cancel"},
            {"ReturnButton", QRect(328, 272, 105, 25), "Return With Files"},
        };
        QList<QWidget*> tabOrder{files};
        for (const auto& b : buttons) {
            auto* button = dialog.findChild<QPushButton*>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->geometry(), b.bounds);
            QCOMPARE(button->text(), QString(b.caption));
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                     QString(b.caption));
            tabOrder << button;
        }
        // The focus chain, leaving out the text box's own inner widgets.
        QList<QWidget*> chain;
        // The focus chain is a ring, so the walk starts at the text box and ends when it comes
        // round to it again.
        QWidget* w = files;
        do {
            if (tabOrder.contains(w)) {
                chain << w;
            }
            w = w->nextInFocusChain();
        } while (w != files);
        QCOMPARE(chain, tabOrder);
    }

    void constructionEmptiesTheResult() {
        DialogFixture f;
        QVERIFY(f.result.Empty());
    }

    // Drops sent to the dialog itself and to the text box under the pointer.
    void dropAddsEachFileOnce_data() {
        QTest::addColumn<bool>("onTextBox");
        QTest::newRow("dialog") << false;
        QTest::newRow("text box") << true;
    }
    void dropAddsEachFileOnce() {
        QFETCH(bool, onTextBox);
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "Alpha.txt");
        const QString b = MakeFile(dir, "beta.c");
        const QString aOtherCase = MakeFile(dir, "ALPHA.TXT");  // a distinct file on Linux
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString folder = dir.filePath("folder");

        DialogFixture f;
        // A scroll area's viewport is the widget under the pointer, so a drop on the text box has
        // to be sent there and not to the QPlainTextEdit.
        QWidget* target = onTextBox ? f.FilesRE()->viewport() : f.dialog.get();

        // Four items leave two lines: the folder is skipped and the second a is a repeat within
        // the same drop.
        DropOutcome first = DropUrls(target, FileUrls({folder, a, a, b}));
        QVERIFY(first.enterAccepted);
        QVERIFY(first.dropAccepted);
        QCOMPARE(first.action, Qt::CopyAction);
        QCOMPARE(f.Lines(), QStringList({a, b}));

        // The same file again, another spelling of it, a missing file, a
        // non-local item: nothing new.
        DropUrls(target, FileUrls({a, aOtherCase, dir.filePath("missing.txt")}) +
                             QList<QUrl>{QUrl("https://example.org/c.txt")});
        QCOMPARE(f.Lines(), QStringList({a, b}));
        // Dropping fills the box only; the caller's list is untouched until the dialog returns.
        QVERIFY(f.result.Empty());
    }

    void dropOfAPathLongerThan259Characters() {
        QTemporaryDir dir;
        QString deep = dir.path();
        // Each round adds 61 characters, a slash and a 60-character folder name, which keeps each
        // name within the file system's limit while the whole path grows. From a 20-character
        // start, four rounds give 264 and the fifth gives 325, ending the loop.
        while (deep.size() < 300) {
            deep += "/" + QString(60, 'd');
        }
        QVERIFY(QDir().mkpath(deep));
        const QString path = deep + "/file.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(path.size() > 300);

        DialogFixture f;
        DropUrls(f.dialog.get(), FileUrls({path}));
        QCOMPARE(f.Lines(), QStringList({path}));
    }

    // Taking a move would let the file manager delete the dragged files.
    void dragOfferingOnlyAMoveIsRefused() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        DialogFixture f;
        DropOutcome outcome = DropUrls(f.dialog.get(), FileUrls({a}), Qt::MoveAction);
        QVERIFY(!outcome.enterAccepted);
        QVERIFY(!outcome.dropAccepted);
        QVERIFY(f.FilesRE()->toPlainText().isEmpty());
        QVERIFY(QFile::exists(a));
    }

    void dropAfterTypedTextEndingInALineBreak() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        DialogFixture f;
        // The text ends in an empty second line. The dropped path must fill that line; starting
        // another would give three entries with a blank in the middle.
        f.FilesRE()->setPlainText("typed.txt\n");
        DropUrls(f.dialog.get(), FileUrls({a}));
        QCOMPARE(f.Lines(), QStringList({"typed.txt", a}));
    }

    void browseAppendsNamesNotYetListed() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        const QString b = dir.filePath("b.txt");  // browsing makes no existence test
        const QString c = MakeFile(dir, "c.txt");
        DialogFixture f;
        DropUrls(f.dialog.get(), FileUrls({a}));

        // The upper-case spelling of a names no existing file here, yet it is left out because it
        // matches a listed name apart from case. The other two are appended in the order given, b
        // included although it is missing.
        f.browseAnswer = {b, a.toUpper(), c};
        f.Click("BrowseButton");
        QCOMPARE(f.browseCalls, 1);
        QCOMPARE(f.browseParent, f.dialog.get());
        QCOMPARE(f.Lines(), QStringList({a, b, c}));

        f.browseAnswer = {};  // cancelled
        f.Click("BrowseButton");
        QCOMPARE(f.Lines(), QStringList({a, b, c}));
        QVERIFY(f.dialog->isVisible());
    }

    void returnStopsAtTheFirstMissingName() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        const QString b = dir.filePath("b.txt");
        const QString c = MakeFile(dir, "c.txt");
        DialogFixture f;
        // Only the middle name is missing. The name before it passes and must still not reach the
        // result, and the one after it is not reported.
        f.FilesRE()->setPlainText(a + "\n" + b + "\n" + c);

        f.Click("ReturnButton");
        QCOMPARE(f.messages.size(), std::size_t{1});
        QCOMPARE(f.messages[0].caption, QString("ERROR"));
        QCOMPARE(f.messages[0].text, b + " does not exist");
        QVERIFY(f.result.Empty());
        QVERIFY(f.dialog->isVisible());
        // Rejected is also the value before the dialog has finished, so this line proves little
        // without the visibility check above it.
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));

        QTextDocument* doc = f.FilesRE()->document();
        // Black, blue, black: only the line that failed the check is marked.
        const QColor expected[] = {Qt::black, QColor(0, 0, 255), Qt::black};
        for (int i = 0; i < 3; ++i) {
            bool uniform = false;
            QCOMPARE(ColourOfLine(doc->findBlockByNumber(i), &uniform), expected[i]);
            QVERIFY(uniform);
        }

        // The user creates the missing file; the second press closes with all three.
        MakeFile(dir, "b.txt");
        f.Click("ReturnButton");
        // Still one message, the one from the first press.
        QCOMPARE(f.messages.size(), std::size_t{1});
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.result,
                 twinscope::StringList({a.toStdString(), b.toStdString(), c.toStdString()}));
        // The successful check also takes the blue mark off the line that had failed.
        bool uniform = false;
        QCOMPARE(ColourOfLine(doc->findBlockByNumber(1), &uniform), QColor(Qt::black));
    }

    void returnAfterCorrectingTheBlueLine() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        DialogFixture f;
        f.FilesRE()->setPlainText(a + "\nnot here");
        f.Click("ReturnButton");
        QCOMPARE(f.messages.size(), std::size_t{1});
        QCOMPARE(f.messages[0].text, QString("not here does not exist"));

        // Retype the second line by hand.
        QTextCursor cursor(f.FilesRE()->document()->findBlockByNumber(1));
        // For a block other than the first, this selection includes the line break before it.
        // Removing it leaves a alone in the box, so the new text has to begin with a line break to
        // make a second line again.
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        cursor.insertText("\n" + a);
        QCOMPARE(f.Lines(), QStringList({a, a}));
        f.Click("ReturnButton");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // A name typed twice is kept twice.
        QCOMPARE(f.result, twinscope::StringList({a.toStdString(), a.toStdString()}));
    }

    // The names are tested exactly as typed. a.txt exists, but with a space after it the name is
    // another one; a folder counts as missing; a line of spaces is a name and not an empty line.
    void returnReportsNamesThatAreNoFiles_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("trailing space") << QString("a.txt ");
        QTest::newRow("folder") << QString("folder");
        QTest::newRow("spaces only") << QString("   ");
    }
    void returnReportsNamesThatAreNoFiles() {
        QFETCH(QString, line);
        QTemporaryDir dir;
        MakeFile(dir, "a.txt");
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // The row of spaces goes in as it stands, without the directory in front, so that the line
        // holds nothing else. Trimming only picks that case out.
        const QString named = line.trimmed().isEmpty() ? line : dir.filePath(line);
        DialogFixture f;
        f.FilesRE()->setPlainText(dir.filePath("a.txt") + "\n" + named);
        f.Click("ReturnButton");
        QCOMPARE(f.messages.size(), std::size_t{1});
        QCOMPARE(f.messages[0].text, named + " does not exist");
        QVERIFY(f.result.Empty());
        QVERIFY(f.dialog->isVisible());
    }

    // Empty lines are skipped, not reported: three line breaks make four empty lines, and the
    // dialog still closes as accepted.
    void returnWithNoNamesClosesWithAnEmptyResult_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty box") << QString();
        QTest::newRow("empty lines") << QString("\n\n\n");
    }
    void returnWithNoNamesClosesWithAnEmptyResult() {
        QFETCH(QString, text);
        DialogFixture f;
        f.FilesRE()->setPlainText(text);
        f.Click("ReturnButton");
        QVERIFY(f.messages.empty());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QVERIFY(f.result.Empty());
    }

    void cancelAndFrameCloseHandBackNothing_data() {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("Cancel") << false;
        QTest::newRow("frame") << true;
    }
    void cancelAndFrameCloseHandBackNothing() {
        QFETCH(bool, byFrame);
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        DialogFixture f;
        // A name is listed first, so an empty result shows that it was discarded and not that
        // there was nothing to return.
        DropUrls(f.dialog.get(), FileUrls({a}));
        if (byFrame) {
            // QDialog turns a close of its visible window into a reject, hence the same result
            // code as Cancel.
            QVERIFY(f.dialog->close());
        } else {
            f.Click("CancelButton");
        }
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(f.result.Empty());
        QVERIFY(f.messages.empty());
    }

    // The window's real seam runs the dialog modally and hands back what
    // "Return With Files" collected; a timer plays the user.
    void standardDialogsRunTheDialogModally() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        const QString b = MakeFile(dir, "b.txt");
        QMainWindow owner;
        owner.show();
        bool sawDialog = false;
        // Queued before the call below, which blocks in the modal dialog's own event loop; the
        // timer fires inside that loop. A failing QCOMPARE here leaves only the lambda, with the
        // dialog still open, and the second timer then closes it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            sawDialog = true;
            QCOMPARE(dialog->parentWidget(), &owner);
            DropUrls(dialog, FileUrls({a, b}));
            dialog->findChild<QPushButton*>("ReturnButton")->click();
        });
        // Should the dialog not be found, nothing may wait for a person.
        QTimer::singleShot(5000, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        twinscope::StandardDialogs dialogs;
        const std::vector<std::string> names = dialogs.MultiFileNames(&owner);
        // Checked first, because without the dialog having been found the names say nothing about
        // the drop.
        QVERIFY(sawDialog);
        QCOMPARE(names, (std::vector<std::string>{a.toStdString(), b.toStdString()}));
    }

    // New names after a failed check are black, not the colour of the line
    // before them.
    void namesAddedAfterAFailedCheckAreBlack() {
        QTemporaryDir dir;
        const QString a = MakeFile(dir, "a.txt");
        DialogFixture f;
        f.FilesRE()->setPlainText("missing");
        f.Click("ReturnButton");
        // The box's last line is blue after the failed check, and text inserted at its end could
        // take over that format.
        DropUrls(f.dialog.get(), FileUrls({a}));
        QCOMPARE(f.Lines(), QStringList({"missing", a}));
        bool uniform = false;
        QCOMPARE(ColourOfLine(f.FilesRE()->document()->findBlockByNumber(1), &uniform),
                 QColor(Qt::black));
        QVERIFY(uniform);
    }
};

// The .moc include has to come after the class: it holds the meta-object code for a Q_OBJECT class
// defined in a .cpp file and needs the full definition.
TWINSCOPE_GUI_TEST(MultiFileDialogTest);
#include "MultiFileDialogTest.moc"
