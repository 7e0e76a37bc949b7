// Save Report from the window: the bytes of the written file, after a single
// file, after multi-file runs, with nothing analysed, and when the write fails.
#include <sys/resource.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <csignal>
#include <string>
#include <vector>

#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"

using twinscope::guitest::FormFixture;
using twinscope::guitest::kBlock;
using twinscope::guitest::Lines;

namespace {

std::string ReadBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll().toStdString();
}

void Load(FormFixture& f, const std::string& path) {
    f.dialogs.openAnswers.push_back(path);
    f.form->FileLoadMenu->trigger();
}

void RunMultiFile(FormFixture& f, std::vector<std::string> names) {
    f.dialogs.multiFileAnswers.push_back(std::move(names));
    f.form->MultiDialog->trigger();
}

void SaveReport(FormFixture& f, const std::string& path) {
    f.dialogs.saveAnswers.push_back(path);
    f.form->FileReport->trigger();
}

// Lets files of the process grow to at most limit bytes for its lifetime;
// even root cannot write past it, so a write fails the same way for anyone.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT

private slots:
    void singleFile() {
        FormFixture f;
        const std::string x =
            f.WriteFile("x.c", Lines(kBlock) + "x;\n" + Lines(kBlock) + "y;\n" + Lines(kBlock));
        f.Create();
        f.Activate();
        Load(f, x);
        QCOMPARE(f.form->MatchLines(),
                 (std::vector<std::string>{"Matched 5 executable lines starting at 01 and 07",
                                           "Matched 5 executable lines starting at 07 and 13",
                                           "Matched 5 executable lines starting at 01 and 13"}));

        // A name without an extension is used as given.
        const std::string report = f.Path("report");
        SaveReport(f, report);
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(f.dialogs.saveAsked, 1);
        QCOMPARE(ReadBytes(report),
                 "Matched 5 executable lines starting at 01 and 07 of " + x + "\r\n" +
                     "Matched 5 executable lines starting at 07 and 13 of " + x + "\r\n" +
                     "Matched 5 executable lines starting at 01 and 13 of " + x + "\r\n");
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void multiFile_data() {
        QTest::addColumn<std::vector<std::string>>("files");  // name, content, ...
        QTest::addColumn<std::vector<std::string>>("names");  // the dialog's answer
        QTest::addColumn<std::string>("expected");            // $a, $e, $b: the paths

        // Copies within a, and a's copies again in b; e has no lines and is
        // never named.
        QTest::newRow("copies in one file, middle file without lines")
            << std::vector<std::string>{"a.c", Lines(kBlock) + "a_only;\n" + Lines(kBlock),
                                        "e.c", "\n  \n",
                                        "b.c", Lines(kBlock)}
            << std::vector<std::string>{"a.c", "e.c", "b.c"}
            << std::string(
                   "5 executable lines from $a and $a\r\n"
                   "5 executable lines from $a and $b\r\n"
                   "5 executable lines from $a and $b\r\n");
        // The same file twice: the run starts on the first header line (before
        // any file: no name) and on the second (the last header before it is
        // the first copy's).
        QTest::newRow("copies starting on header lines")
            << std::vector<std::string>{"a.c", Lines(kBlock)}
            << std::vector<std::string>{"a.c", "a.c"}
            << std::string("6 executable lines from  and $a\r\n");
    }
    void multiFile() {
        QFETCH(std::vector<std::string>, files);
        QFETCH(std::vector<std::string>, names);
        QFETCH(std::string, expected);
        FormFixture f;
        for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
            f.WriteFile(files[i], files[i + 1]);
        }
        for (auto& name : names) {
            name = f.Path(name);
        }
        for (const char* key : {"a", "e", "b"}) {
            const std::string placeholder = std::string("$") + key;
            const std::string path = f.Path(std::string(key) + ".c");
            for (auto at = expected.find(placeholder); at != std::string::npos;
                 at = expected.find(placeholder, at + path.size())) {
                expected.replace(at, placeholder.size(), path);
            }
        }
        f.Create();
        f.Activate();
        RunMultiFile(f, names);
        QVERIFY(f.form->MultiFile);

        const std::string report = f.Path("report.txt");
        SaveReport(f, report);
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(ReadBytes(report), expected);
    }

    // A multi-file run to which one file contributed speaks of that file, not
    // of the file that an earlier Load left in FileName; a Load afterwards
    // speaks of its own file again.
    void oneContributingFileIsNamed() {
        FormFixture f;
        const std::string x = f.WriteFile("x.c", Lines(kBlock) + "x;\n" + Lines(kBlock));
        const std::string a = f.WriteFile("a.c", Lines(kBlock) + "a;\n" + Lines(kBlock));
        const std::string e = f.WriteFile("e.c", "");
        f.Create();
        f.Activate();
        Load(f, x);
        RunMultiFile(f, {e, a});
        QVERIFY(!f.form->MultiFile);
        const std::string report = f.Path("report.txt");
        SaveReport(f, report);
        QCOMPARE(ReadBytes(report),
                 "Matched 5 executable lines starting at 02 and 08 of " + a + "\r\n");

        Load(f, x);
        SaveReport(f, report);
        QCOMPARE(ReadBytes(report),
                 "Matched 5 executable lines starting at 01 and 07 of " + x + "\r\n");
        QVERIFY(f.dialogs.errors.empty());
    }

    // Nothing analysed yet: an empty file, replacing what was there unasked.
    void emptyListWritesZeroBytes() {
        FormFixture f;
        const std::string report = f.WriteFile("report.txt", "an older report\r\n");
        f.Create();
        f.Activate();
        SaveReport(f, report);
        QVERIFY(f.dialogs.errors.empty());
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(ReadBytes(report), std::string());
    }

    void cancelledDialogWritesNothing() {
        FormFixture f;
        f.Create();
        f.Activate();
        f.form->FileReport->trigger();  // no answer prepared: cancelled
        QCOMPARE(f.dialogs.saveAsked, 1);
        QVERIFY(f.dialogs.errors.empty());
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failedWriteKeepsTheOldFile() {
        FormFixture f;
        const std::string x = f.WriteFile("x.c", Lines(kBlock) + "x;\n" + Lines(kBlock));
        const std::string old = "an older report\r\n";
        const std::string report = f.WriteFile("report.txt", old);
        f.Create();
        f.Activate();
        Load(f, x);
        QCOMPARE(f.form->MatchLines().size(), std::size_t{1});
        const QStringList before = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        {
            // The report is longer than this, so writing it fails part-way.
            const FileSizeLimit limit(32);
            SaveReport(f, report);
        }
        QCOMPARE(f.dialogs.errors.size(), std::size_t{1});
        QVERIFY2(f.dialogs.errors[0].find(report) != std::string::npos,
                 f.dialogs.errors[0].c_str());
        QCOMPARE(ReadBytes(report), old);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(f.form->MatchLines().size(), std::size_t{1});
    }

    // The folder of the named file does not exist: the error is shown and
    // nothing is created.
    void missingFolderIsReported() {
        FormFixture f;
        f.Create();
        f.Activate();
        const std::string report = f.Path("no such folder/report.txt");
        SaveReport(f, report);
        QCOMPARE(f.dialogs.errors.size(), std::size_t{1});
        QVERIFY(!QFile::exists(QString::fromStdString(report)));
    }
};

TWINSCOPE_GUI_TEST(ReportWindowTest);
#include "ReportWindowTest.moc"
