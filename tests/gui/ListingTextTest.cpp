// The text the listing views show for a listing: one row per entry whatever
// the bytes, long entries cut, and the same rows and offsets as a text
// document of the same listing would have.
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>

#include "app/gui/ListingText.h"
#include "app/gui/ShownDigits.h"
#include "tests/gui/GuiTestRegistry.h"

using twinscope::ListingText;
using twinscope::StringList;

namespace {

// The listing of these entries.
StringList ListingOf(const QList<QByteArray>& lines) {
    StringList listing;
    for (const QByteArray& line : lines) {
        // The bytes go in as they are, invalid UTF-8, CR and LF included, so decoding and row
        // splitting are left to ListingText.
        listing.Append(line.toStdString());
    }
    return listing;
}

// The lines, each ended by lineEnd, as a text file of them reads: UTF-8
// where all of it is, else Latin-1.
QString Decoded(const QList<QByteArray>& lines, const char* lineEnd) {
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line + lineEnd;
    }
    const QString decoded = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of a broken sequence, and that encodes back to other bytes, so
    // the round trip shows whether all of it was valid. One bad byte anywhere turns every line to
    // Latin-1, not just its own.
    return decoded.toUtf8() == bytes ? decoded : QString::fromLatin1(bytes);
}

}  // namespace

// Each test builds a ListingText from raw entries and compares it with an independent model: a
// literal expected row, a QPlainTextEdit holding the same text, or plain QString slicing. The
// functions ending in _data supply the rows that QFETCH reads in the test of the same name.
class ListingTextTest : public QObject {
    Q_OBJECT

private slots:
    void decoding_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("1 int a;") << QStringLiteral("1 int a;");
        QTest::newRow("valid utf-8")
            << QByteArray("1 // caf\xC3\xA9") << QStringLiteral("1 // caf\u00E9");
        QTest::newRow("invalid utf-8 shows bytes")
            << QByteArray("1 caf\xE9") << QStringLiteral("1 caf\u00E9");
        // C3 opens a two-byte character, and the line break after it cannot complete one. The
        // listing is therefore not UTF-8, and the byte shows as the Latin-1 character C3.
        QTest::newRow("utf-8 cut short at the line end")
            << QByteArray("1 caf\xC3") << QStringLiteral("1 caf\u00C3");
        // These bytes are valid UTF-8 for U+2029, so the listing is still read as UTF-8. The
        // character itself must show as U+FFFD and must not start a new row, which the row count
        // in decoding() checks.
        QTest::newRow("paragraph separator")
            << QByteArray("1 a\xE2\x80\xA9") << QStringLiteral("1 a\uFFFD");
        QTest::newRow("line separator")
            << QByteArray("1 a\xE2\x80\xA8") << QStringLiteral("1 a\uFFFD");
        QTest::newRow("object replacement")
            << QByteArray("1 a\xEF\xBF\xBC") << QStringLiteral("1 a\uFFFD");
        QTest::newRow("tab and control bytes")
            << QByteArray("1\ta\x01") << QStringLiteral("1\ta\u0001");
    }
    void decoding() {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        StringList listing;
        listing.Append(line.toStdString());
        // Plain ASCII reads the same in both encodings, so this entry cannot sway how the first
        // one is decoded.
        listing.Append("2 end");
        const ListingText text(listing);
        // Two rows and the empty one after the last line break.
        QCOMPARE(text.RowCount(), 3);
        QCOMPARE(text.Row(0).toString(), shown);
        QCOMPARE(text.Row(1).toString(), QStringLiteral("2 end"));
        QCOMPARE(text.Row(2).toString(), QString());
    }

    // Rows, offsets and text as a plain-text document of the same text
    // numbers them: the offsets of match blocks keep their meaning.
    void rowsAsATextDocumentHasThem_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        // Without entries there is still one empty row, just as an empty document has one block.
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("one") << QList<QByteArray>{"1 a"};
        QTest::newRow("empty entries") << QList<QByteArray>{"", "2 b", ""};
        QTest::newRow("utf-8") << QList<QByteArray>{"1 \xC3\xA9t\xC3\xA9", "2 \xE2\x82\xAC", "3"};
        QTest::newRow("latin-1") << QList<QByteArray>{"1 \xE9", "2 \xFF\xFE", "3 x"};
        // A lone CR and a CR LF pair each make one row break. The three entries come to seven
        // rows: "1 alpha", "beta", "2 g", "h", "3 ", an empty one for the CR that ends the third
        // entry, and the empty last one.
        QTest::newRow("carriage return inside")
            << QList<QByteArray>{"1 alpha\rbeta", "2 g\r\nh", "3 \r"};
        QTest::newRow("line feed inside") << QList<QByteArray>{"1 a\nb", "2 c"};
    }
    void rowsAsATextDocumentHasThem() {
        QFETCH(QList<QByteArray>, lines);
        const ListingText text(ListingOf(lines));
        QPlainTextEdit reference;
        // The line end has to be CR LF here. "3 \r" then reads "3 \r\r\n", which is two breaks;
        // with a bare line feed the entry's own CR would pair up with it and the document would
        // have one row fewer than the listing.
        reference.setPlainText(Decoded(lines, "\r\n"));

        const QTextDocument* document = reference.document();
        QCOMPARE(text.RowCount(), document->blockCount());
        for (int row = 0; row < text.RowCount(); ++row) {
            const QTextBlock block = document->findBlockByNumber(row);
            QCOMPARE(text.RowStart(row), qsizetype(block.position()));
            QCOMPARE(text.Row(row).toString(), block.text());
            // The offset where a row starts belongs to that row, not to the one whose line break
            // comes just before it.
            QCOMPARE(text.RowOfOffset(block.position()), row);
        }
        QCOMPARE(text.Text(), reference.toPlainText());
    }

    // Every stretch of the text, wherever it starts and ends (inside a
    // character of two UTF-8 bytes, a surrogate pair, a row split at a CR),
    // reads as the same stretch of the document's text.
    void slicesAreStretchesOfTheText_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        // Characters of two, three and four bytes. The last kind takes two UTF-16 units, so some
        // slices start or end between the halves of its surrogate pair.
        QTest::newRow("utf-8 of every width") << QList<QByteArray>{
            "1 \xC3\xA9t\xC3\xA9", "", "2 \xE2\x82\xAC\xF0\x9F\x98\x80x", "3 a\rb\xC3\xA9", "4"};
        QTest::newRow("latin-1") << QList<QByteArray>{"1 \xE9", "2 \xFF\r\n\xFE", "3 x"};
    }
    void slicesAreStretchesOfTheText() {
        QFETCH(QList<QByteArray>, lines);
        const ListingText text(ListingOf(lines));
        QString whole = Decoded(lines, "\n");
        // CR LF must be replaced before the lone CR; the other way round, each pair would become
        // two line feeds and every later offset would be off by one.
        whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QCOMPARE(text.Size(), whole.size());
        // All pairs of start and end are tried, empty slices and the end of the text included. The
        // work grows steeply with the text, so the listings above are kept short.
        for (qsizetype start = 0; start <= whole.size(); ++start) {
            for (qsizetype end = start; end <= whole.size(); ++end) {
                QCOMPARE(text.Slice(start, end), whole.mid(start, end - start));
            }
            // The row is the number of line feeds before the offset, so a line break still belongs
            // to the row it ends. For "1 \xE9" offset 3 is the break and gives row 0, offset 4
            // gives row 1.
            QCOMPARE(text.RowOfOffset(start), int(whole.first(start).count(u'\n')));
        }
        // Bounds outside the text are clamped to it.
        QCOMPARE(text.Slice(-5, whole.size() + 5), whole);
    }

    void longEntriesAreShortened_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        const qsizetype max = ListingText::kMaxRowBytes;
        const QString mark(QChar(twinscope::kOmissionMark));
        // The number has 5,000,001 digits. The first four and the last twenty (nineteen zeros and
        // the 1) stay, with the mark between them.
        QTest::newRow("five million leading zeros") << QByteArray(5'000'000, '0') + "1 a"
                                                    << "0000" + mark + QString(19, '0') + "1 a";
        QTest::newRow("a number of 24 digits shows whole")
            << QByteArray(23, '0') + "7 b" << QString(23, '0') + "7 b";
        // The shortest number that is cut: 4 + 20 digits remain of 25, so the mark stands for a
        // single digit.
        QTest::newRow("a number of 25 digits") << QByteArray(24, '0') + "7 b"
                                               << "0000" + mark + QString(19, '0') + "7 b";
        // The limit for the text counts from the end of the number: the space and max - 1 letters
        // make max bytes. Number and text are cut separately, hence two marks.
        QTest::newRow("padded number and a long text")
            << QByteArray(30, '0') + "9 " + QByteArray(2 * max, 'y')
            << "0000" + mark + QString(19, '0') + "9 " + QString(max - 1, 'y') + mark;
        QTest::newRow("exactly the limit") << QByteArray(max, 'x') << QString(max, 'x');
        QTest::newRow("one byte over") << QByteArray(max + 1, 'x') << QString(max, 'x') + mark;
        // A two-byte character that would straddle the cut is left out whole.
        QTest::newRow("utf-8 character at the cut")
            << QByteArray(max - 1, 'x') + "\xC3\xA9tail" << QString(max - 1, 'x') + mark;
        // Invalid bytes after the cut still make the listing Latin-1.
        QTest::newRow("invalid byte after the cut")
            << QByteArray(max, 'x') + "\xC3\xA9\xE9" << QString(max, 'x') + mark;
    }
    void longEntriesAreShortened() {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        StringList listing;
        listing.Append(line.toStdString());
        listing.Append("2 caf\xC3\xA9");
        const ListingText text(listing);
        QCOMPARE(text.RowCount(), 3);
        QCOMPARE(text.Row(0).toString(), shown);
        // Only the case with the invalid byte ends in E9. Its shown first row looks the same in
        // either encoding, so the second entry is what reveals which one was chosen for the
        // listing.
        const bool latin1 = line.endsWith("\xE9");
        QCOMPARE(text.Row(1).toString(),
                 latin1 ? QStringLiteral("2 caf\u00C3\u00A9") : QStringLiteral("2 caf\u00E9"));
        QCOMPARE(text.LongestRow(), 0);
    }

    // Random bytes near every limit: rows stay bounded and consistent, and
    // short plain entries show as they are.
    void randomListingsKeepTheirShape() {
        // A fixed seed makes every run draw the same listings, so a failure can be repeated.
        QRandomGenerator random(20261222);
        // Bytes are drawn one at a time, so multi-byte characters mostly come out broken, and CR
        // or LF can split an entry into several rows.
        const std::string alphabet =
            std::string("0123456789 ab\t\r\n\x01") + "\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\xFF";
        const qsizetype max = ListingText::kMaxRowBytes;
        for (int round = 0; round < 200; ++round) {
            StringList listing;
            std::vector<bool> plain;
            const int entries = random.bounded(1, 8);
            for (int e = 0; e < entries; ++e) {
                const int kind = random.bounded(4);
                // Four ranges of length: 0 to 23 bytes, max - 4 to max + 3 around the text limit,
                // max + 20 to max + 31 where a full-length number is added to it, and anything
                // below three times max.
                const qsizetype length = kind == 0   ? random.bounded(24)
                                         : kind == 1 ? max - 4 + random.bounded(8)
                                         : kind == 2 ? max + 20 + random.bounded(12)
                                                     : random.bounded(3 * max);
                std::string entry;
                const bool digitsFirst = random.bounded(2) == 0;
                for (qsizetype i = 0; i < length; ++i) {
                    entry += digitsFirst && i < length / 2
                                 ? char('0' + random.bounded(10))
                                 : alphabet[random.bounded(static_cast<int>(alphabet.size()))];
                }
                // 24 bytes is the longest number shown whole, so such an entry is never shortened,
                // and printable ASCII reads the same in UTF-8 and Latin-1.
                bool isPlain = entry.size() <= 24;
                for (const char c : entry) {
                    isPlain = isPlain && c >= 0x20 && static_cast<unsigned char>(c) < 0x80;
                }
                plain.push_back(isPlain);
                listing.Append(entry);
            }
            const ListingText text(listing);
            QVERIFY(text.RowCount() >= entries + 1);
            qsizetype total = 0;
            for (int row = 0; row < text.RowCount(); ++row) {
                // At most max units of text, the digits kept of the number, and one omission mark
                // for each of the two cuts.
                QVERIFY(text.RowLength(row) <= max + qsizetype(twinscope::kShownDigits) + 2);
                QCOMPARE(text.RowStart(row), total);
                total += text.RowLength(row) + 1;
            }
            // The loop counted a line break after every row, but the last row has none.
            QCOMPARE(total - 1, text.Text().size());
            QVERIFY(text.Row(text.RowCount() - 1).isEmpty());
            // Before any entry with a break inside, rows are entries.
            for (int e = 0; e < entries && plain[static_cast<std::size_t>(e)]; ++e) {
                // The loop stops at the first entry that is not plain, because a break inside it
                // would shift the numbers of all later rows.
                QCOMPARE(text.Row(e).toString(),
                         QString::fromLatin1(listing.Get(e).data(),
                                             static_cast<qsizetype>(listing.Get(e).size())));
            }
        }
    }
};

TWINSCOPE_GUI_TEST(ListingTextTest);

#include "ListingTextTest.moc"
