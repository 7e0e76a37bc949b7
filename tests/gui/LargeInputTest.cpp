// A large listing through the window: every line reaches the view, every
// match line reaches the model-based list, the view scrolls to its end, and
// a selection colours both copies. The times are printed for people (never
// asserted), with the peak memory of the process. Set TWINSCOPE_LARGE_INPUT
// to a file to run it on that file instead of the generated one.
//
// A large folder run the same way: from File > Open Folder to the classes
// shown, with the filter's first search. Set TWINSCOPE_LARGE_FOLDER to a
// folder to run it there instead of on generated files.
#include <sys/resource.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "app/gui/ClassesBrowser.h"
#include "app/gui/ClassesView.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"

using twinscope::guitest::FormFixture;

namespace {

// Blocks of eight lines drawn from a pool of distinct blocks, so that many
// blocks occur several times, with a line that occurs once between them.
std::string GeneratedCode(int lineCount) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lineCount) * 28);
    unsigned state = 12345;
    int lines = 0;
    while (lines < lineCount) {
        state = state * 1103515245u + 12345u;
        const unsigned block = (state >> 8) % 3000;
        for (int j = 0; j < 8 && lines < lineCount; ++j, ++lines) {
            text += "  v" + std::to_string(block) + "_" + std::to_string(j) + " = f(" +
                    std::to_string(j) + ");\n";
        }
        if (lines < lineCount) {
            text += "unique_" + std::to_string(lines) + "();\n";
            ++lines;
        }
    }
    return text;
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

class LargeInputTest : public QObject {
    Q_OBJECT

private slots:
    void largeListingThroughTheWindow() {
        FormFixture f;
        std::string path = qEnvironmentVariable("TWINSCOPE_LARGE_INPUT").toStdString();
        const bool generated = path.empty();
        if (generated) {
            path = f.WriteFile("large.c", GeneratedCode(100000));
        }
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.openAnswers.push_back(path);

        QElapsedTimer clock;
        clock.start();
        form.LoadButtonClick();
        const qint64 loadAndRun = clock.elapsed();
        // The window's own peak, before this test makes copies to compare.
        const long peakAfterRun = PeakMegabytes();
        QVERIFY(f.dialogs.errors.empty());

        const int lines = form.SourceLines->Count();
        QCOMPARE(form.SourceRE->RowCount(), lines + 1);
        if (generated) {
            QCOMPARE(form.SourceRE->RowText(lines - 1).toStdString(),
                     form.SourceLines->Get(lines - 1));
        }

        // The window keeps the pairs, not the scan's indicators: scan again
        // for the lines to compare with.
        std::vector<std::string> expected;
        QVERIFY(!form.State.Detector->MatchIndicators);
        form.State.Detector->BuildMatchIndicators();
        form.State.Detector->FillMatchList(expected);
        QVERIFY(expected.size() > 1000 || !generated);
        QCOMPARE(form.MatchList->rowCount(), static_cast<int>(expected.size()));
        QVERIFY(form.MatchLines() == expected);

        clock.restart();
        QScrollBar* bar = form.SourceRE->verticalScrollBar();
        bar->setValue(bar->maximum());
        form.DupListBox->scrollToBottom();
        QCoreApplication::processEvents();
        const qint64 scroll = clock.elapsed();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        clock.restart();
        form.SplitVertButtonClick();
        QCoreApplication::processEvents();
        const qint64 split = clock.elapsed();

        // A hundred pages down in a pane, each painted at once.
        constexpr int kPages = 100;
        clock.restart();
        for (int page = 0; page < kPages; ++page) {
            form.RE1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            form.RE1->viewport()->repaint();
        }
        const double perPage = static_cast<double>(clock.elapsed()) / kPages;
        qint64 select = -1;
        if (!expected.empty()) {
            const int row = static_cast<int>(expected.size() / 2);
            form.DupListBox->scrollTo(form.MatchList->index(row));
            QCoreApplication::processEvents();
            clock.restart();
            form.DupListBox->setCurrentIndex(form.MatchList->index(row));
            QCoreApplication::processEvents();
            select = clock.elapsed();
            QVERIFY(form.Sel1.length > 0 && form.Sel2.length > 0);
        }

        qInfo(
            "%d lines, %zu match lines: Load and run %lld ms (%s), peak memory %ld MB; "
            "scroll to the end %lld ms, split %lld ms, a page down painted %.2f ms, "
            "a selection with its colouring %lld ms",
            lines, expected.size(), static_cast<long long>(loadAndRun), form.StatusText().c_str(),
            peakAfterRun, static_cast<long long>(scroll), static_cast<long long>(split), perPage,
            static_cast<long long>(select));
    }

    void largeFolderThroughTheWindow() {
        FormFixture f;
        std::string folder = qEnvironmentVariable("TWINSCOPE_LARGE_FOLDER").toStdString();
        if (folder.empty()) {
            QVERIFY(QDir(f.dir.path()).mkpath("tree"));
            for (int k = 0; k < 40; ++k) {
                f.WriteFile("tree/part" + std::to_string(k) + ".c",
                            "int part_" + std::to_string(k) + ";\n" + GeneratedCode(5000));
            }
            folder = f.Path("tree");
        }
        TForm1& form = f.Create();
        f.Activate();
        f.dialogs.folderAnswers.push_back(folder);
        const long peakBeforeRun = PeakMegabytes();  // the window on view, empty

        QElapsedTimer clock;
        qint64 shown = -1;
        // After the window's own handler, which shows the classes.
        QObject::connect(form.Folder, &twinscope::FolderRun::Finished, &form,
                         [&] { shown = clock.elapsed(); });
        clock.start();
        form.FileOpenFolder->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form.Folder->Running(), 30 * 60 * 1000);
        QCoreApplication::processEvents();
        const long peakAfterRun = PeakMegabytes();
        QVERIFY2(f.dialogs.errors.empty(),
                 f.dialogs.errors.empty() ? "" : f.dialogs.errors.front().c_str());
        QVERIFY(shown >= 0);
        QVERIFY(form.FolderViewShown());
        const auto& analysis = *form.FolderClasses;
        QCOMPARE(form.ClassesList->count(), static_cast<int>(analysis.classes.size()));
        QCOMPARE(analysis.code.size(), analysis.classes.size());

        clock.restart();
        form.ClassesPanel->FilterBox()->setText("return");
        const qint64 filter = clock.elapsed();

        qInfo(
            "%zu files, %zu clone classes: Open Folder to the classes shown %lld ms (%s), "
            "peak memory %ld MB (%ld MB before the run); the first filter %lld ms",
            analysis.files.size(), analysis.classes.size(), static_cast<long long>(shown),
            form.StatusText().c_str(), peakAfterRun, peakBeforeRun, static_cast<long long>(filter));
    }
};

TWINSCOPE_GUI_TEST(LargeInputTest);

#include "LargeInputTest.moc"
