// The text a view shows for a listing: one row per entry whatever the bytes.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "GuiTestRegistry.h"
#include "ViewText.h"

using twinscope::ListingViewText;
using twinscope::StringList;

// Stores raw bytes in a StringList, passes the list through ListingViewText into a QPlainTextEdit
// and checks the blocks of the resulting document. Qt Test calls decoding once for each row that
// decoding_data adds, and QFETCH picks up the columns by name.
class ViewTextTest : public QObject {
    Q_OBJECT

private slots:
    void decoding_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("1 int a;") << QStringLiteral("1 int a;");
        QTest::newRow("valid utf-8")
            << QByteArray("1 // caf\xC3\xA9") << QStringLiteral("1 // caf\u00E9");
        // A lone E9 opens a UTF-8 sequence that never continues, so the byte is expected as the
        // character of equal value, U+00E9.
        QTest::newRow("invalid utf-8 shows bytes")
            << QByteArray("1 caf\xE9") << QStringLiteral("1 caf\u00E9");
        // These bytes encode U+2029, at which Qt would begin a new block; the replacement
        // character keeps the entry in one row.
        QTest::newRow("paragraph separator")
            << QByteArray("1 a\xE2\x80\xA9") << QStringLiteral("1 a\uFFFD");
        QTest::newRow("line separator")
            << QByteArray("1 a\xE2\x80\xA8") << QStringLiteral("1 a\uFFFD");
    }
    void decoding() {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        StringList listing;
        listing.Append(line.toStdString());
        listing.Append("2 end");
        QPlainTextEdit view;
        view.setPlainText(ListingViewText(listing));
        // Two rows and the empty one after the last line break.
        QCOMPARE(view.document()->blockCount(), 3);
        QCOMPARE(view.document()->findBlockByNumber(0).text(), shown);
        QCOMPARE(view.document()->findBlockByNumber(1).text(), QStringLiteral("2 end"));
    }
};

TWINSCOPE_GUI_TEST(ViewTextTest);

#include "ViewTextTest.moc"
