// A listing numbered with many leading zeros: the preparation pads every
// line to the widest number, so every row and match line holds tens of
// thousands of digits. The windows show such numbers abbreviated and still
// colour the right rows; the match lines keep every digit.
#include <QTest>

#include "app/gui/MatchListModel.h"
#include "app/gui/ShownDigits.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/HandMadeMatches.h"
#include "tests/gui/ViewTestWindow.h"

using twinscope::MatchListModel;
using twinscope::SetHandMadeLines;
using namespace twinscope::guitest;

namespace {

const QString kMark(QChar(twinscope::kOmissionMark));

}  // namespace

class PaddedNumbersTest : public QObject {
    Q_OBJECT

private slots:
    void matchLinesShowAbbreviated_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ordinary") << "Matched 5 executable lines starting at 0012 and 0040"
                                  << "Matched 5 executable lines starting at 0012 and 0040";
        QTest::newRow("24 digits show whole")
            << "Matched 5 executable lines starting at " + QString(22, '0') + "12 and 40"
            << "Matched 5 executable lines starting at " + QString(22, '0') + "12 and 40";
        QTest::newRow("both numbers padded")
            << "Matched 12 executable lines starting at " + QString(30, '0') + "12 and " +
                   QString(29, '0') + "345"
            << "Matched 12 executable lines starting at 0000" + kMark + QString(18, '0') +
                   "12 and 0000" + kMark + QString(17, '0') + "345";
    }
    void matchLinesShowAbbreviated() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        MatchListModel model;
        model.SetFont(QFont("Arial"));
        SetHandMadeLines(model, {line.toStdString()});
        QCOMPARE(model.data(model.index(0)).toString(), shown);
        // Without a source of its own the tooltip is the shown text.
        QCOMPARE(model.data(model.index(0), Qt::ToolTipRole).toString(), shown);
        QCOMPARE(model.Lines().front(), line.toStdString());
        QCOMPARE(MatchListModel::DisplayText(line.toStdString()), shown);
    }

    void paddedListingThroughTheWindow() {
        // Line 1 padded to 50,000 digits; lines 5-10 again at 30-35.
        std::vector<std::string> lines = DistinctLines(60);
        CopyBlock(lines, 4, 29, 6);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i] = std::to_string(i + 1) + " " + lines[i];
        }
        lines[0] = std::string(50000, '0') + lines[0];
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        QVERIFY(w.dialogs.errors.empty());
        QCOMPARE(f.MatchLines().size(), std::size_t{1});
        const std::string match = f.MatchLines().front();
        QVERIFY(match.size() > 100000);  // every digit kept

        // Rows show the numbers abbreviated, the text whole.
        QCOMPARE(f.SourceRE->RowCount(), 61);
        QCOMPARE(f.SourceRE->RowText(1), "0000" + kMark + QString(19, '0') + "2 v2 = 14;");
        const QString shownMatch = f.MatchList->data(f.MatchList->index(0)).toString();
        QVERIFY(shownMatch.size() < 200);
        QVERIFY(f.MatchList->ItemWidth() < 2000);
        // The tooltip starts with the line as shown, not with every digit.
        const QString tip = f.MatchList->data(f.MatchList->index(0), Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(shownMatch) && tip.size() < 1000, qPrintable(tip.left(300)));

        f.SplitHorizButtonClick();
        w.Select(0);

        QCOMPARE(RowsColoured(f.RE1, kBlue), RowRange(4, 9));
        QCOMPARE(RowsColoured(f.RE2, kBlue), RowRange(29, 34));
        QCOMPARE(TopRow(f.RE1), 0);
        QCOMPARE(TopRow(f.RE2), 25);
    }
};

TWINSCOPE_GUI_TEST(PaddedNumbersTest);

#include "PaddedNumbersTest.moc"
