// What assistive technology reads of the window through Qt's accessibility
// interfaces (those the accessibility bus serves): the listing views as
// read-only text with lines, words, colours, caret and selection; the
// status message; the names of the match lines.
#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "app/gui/ListingAccessible.h"
#include "app/gui/ListingView.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiTestRegistry.h"
#include "tests/gui/ViewTestWindow.h"

using twinscope::ListingText;
using twinscope::ListingView;
using twinscope::StringList;
using namespace twinscope::guitest;

namespace {

// "alpha = 1;\n" [0,11), "\n" [11,12), "e\u0301 x;\n" [12,18) with a
// combining accent, the empty last row at 18.
StringList SmallListing() {
    // The two bytes CC 81 decode to one UTF-16 unit, so the last line is e, accent, blank, x,
    // semicolon and break: six units from 12 to 18. The offsets in the tests below count these
    // units, not bytes and not visible characters, so a change to this text shifts nearly all of
    // them.
    return ListingOf({"alpha = 1;", "", "e\xCC\x81 x;"});
}

// Null when the widget has no interface or its interface has no text part, so callers check the
// result before they use it. The interface belongs to Qt's accessibility cache; nobody here
// deletes it.
QAccessibleTextInterface* TextOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->textInterface() : nullptr;
}

// Which of the three text queries a table row is about. It travels through the test table as an
// int and is cast back before Item switches on it.
enum class Ask { At, Before, After };

// Sends one question to the matching method of the interface, so that a single table can cover all
// three. The range comes back through start and end, and the text itself is the result.
QString Item(QAccessibleTextInterface* text, Ask ask, int offset,
             QAccessible::TextBoundaryType type, int* start, int* end) {
    switch (ask) {
        case Ask::At:
            return text->textAtOffset(offset, type, start, end);
        case Ask::Before:
            return text->textBeforeOffset(offset, type, start, end);
        case Ask::After:
            return text->textAfterOffset(offset, type, start, end);
    }
    // Reached only for a value outside the enumerators. It gives an empty text and leaves start
    // and end as the caller set them.
    return QString();
}

// What a posted event said, kept after the event is gone.
struct SeenEvent {
    // The defaults mark what an event did not carry. A TextAttributeChanged event, for example,
    // keeps -1 in the three positions and leaves both texts null.
    QAccessible::Event type = QAccessible::InvalidEvent;
    QObject* object = nullptr;
    int cursor = -1;
    int selectionStart = -1;
    int selectionEnd = -1;
    QString removed;
    QString inserted;
};

// Records accessibility events from its construction to its destruction, in the order they arrive.
// The installed function holds the address of this object, which is why copying is ruled out: a
// copy would stay empty while the tap went on filling the original.
class EventRecorder {
public:
    EventRecorder() {
        twinscope::SetAccessibleEventTap([this](QAccessibleEvent& event) {
            SeenEvent seen;
            seen.type = event.type();
            seen.object = event.object();
            // In Qt the selection and update events derive from the cursor event, so one cast
            // serves these three types. The type is tested before each cast because a static_cast
            // checks nothing itself, and other events have no cursor to read.
            if (event.type() == QAccessible::TextCaretMoved ||
                event.type() == QAccessible::TextSelectionChanged ||
                event.type() == QAccessible::TextUpdated) {
                seen.cursor = static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition();
            }
            if (event.type() == QAccessible::TextSelectionChanged) {
                auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
                seen.selectionStart = selection.selectionStart();
                seen.selectionEnd = selection.selectionEnd();
            }
            // The texts are copied into QStrings here because the event is only lent to the tap
            // for the length of the call.
            if (event.type() == QAccessible::TextUpdated) {
                auto& update = static_cast<QAccessibleTextUpdateEvent&>(event);
                seen.removed = update.textRemoved();
                seen.inserted = update.textInserted();
            }
            events.push_back(seen);
        });
    }
    // An empty function replaces the tap, so that an event posted later does not reach a recorder
    // that is gone.
    ~EventRecorder() { twinscope::SetAccessibleEventTap({}); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Tests compare this whole list, so an extra event or a changed order fails just as a missing
    // one does.
    QList<QAccessible::Event> Types() const {
        QList<QAccessible::Event> types;
        for (const SeenEvent& event : events) {
            types << event.type;
        }
        return types;
    }

    // Tests clear this between steps, so that index 0 is the first event of the step under test.
    std::vector<SeenEvent> events;
};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // The role says editable text while the state says read-only: a tool gets lines, caret and
    // selection, but finds no interface through which it could change the text.
    void listingViewIsReadOnlyText() {
        ListingView view;
        view.SetListing(ListingText::Of(SmallListing()));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
        QVERIFY(iface->state().multiLine);
        QVERIFY(iface->state().selectableText);
        QVERIFY(iface->state().focusable);
        QVERIFY(iface->editableTextInterface() == nullptr);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 18);
        QCOMPARE(text->text(0, text->characterCount()), view.toPlainText());
        // An end of -1 stands for the end of the text, so this must equal the full range asked for
        // just above.
        QCOMPARE(text->text(0, -1), view.toPlainText());
        QCOMPARE(text->text(12, 14), QString::fromUtf8("e\xCC\x81"));
        // An end past the text is cut to its length: from 16 there remain the semicolon at 16 and
        // the break at 17.
        QCOMPARE(text->text(16, 99), QString(";\n"));
        // A start behind the end gives an empty text; the two are not swapped, unlike the ends of
        // a selection set backwards.
        QCOMPARE(text->text(5, 2), QString());
    }

    // One row for each question: which query, the kind of item, the offset, then the text and
    // half-open range expected. Offsets refer to SmallListing, with the caret at 8.
    void itemsByBoundary_data() {
        QTest::addColumn<int>("ask");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const int at = int(Ask::At);
        const int before = int(Ask::Before);
        const int after = int(Ask::After);
        const int line = QAccessible::LineBoundary;
        const int word = QAccessible::WordBoundary;
        const int character = QAccessible::CharBoundary;
        const QString first = "alpha = 1;\n";
        const QString accented = QString::fromUtf8("e\xCC\x81");
        QTest::newRow("line at its start") << at << line << 0 << first << 0 << 11;
        QTest::newRow("line in the middle") << at << line << 4 << first << 0 << 11;
        QTest::newRow("line at its break") << at << line << 10 << first << 0 << 11;
        QTest::newRow("an empty line") << at << line << 11 << "\n" << 11 << 12;
        // Offset 18 equals the length and is still valid: it lies in the empty last row, so the
        // answer is an empty text with the range 18 to 18. Compare the row for 19, where the range
        // is -1 to -1.
        QTest::newRow("line at the end") << at << line << 18 << "" << 18 << 18;
        QTest::newRow("line at -1, the end") << at << line << -1 << "" << 18 << 18;
        QTest::newRow("sentence is the line") << at << int(QAccessible::SentenceBoundary) << 14
                                              << QString::fromUtf8("e\xCC\x81 x;\n") << 12 << 18;
        // Before and After look from the item that holds the offset. Offset 12 lies in the line
        // [12,18), so the line before it is the blank one, [11,12).
        QTest::newRow("line before") << before << line << 12 << "\n" << 11 << 12;
        QTest::newRow("line before the first") << before << line << 3 << "" << 0 << 0;
        QTest::newRow("line after") << after << line << 3 << "\n" << 11 << 12;
        // The line that holds 13 ends at 18, so what follows is the empty last row at 18, not an
        // error.
        QTest::newRow("line after the last entry") << after << line << 13 << "" << 18 << 18;
        QTest::newRow("word") << at << word << 1 << "alpha" << 0 << 5;
        // Blanks, signs and line breaks are items of their own under the word boundary, so the
        // items cover the text without holes: "alpha" [0,5), blank [5,6), "=" [6,7).
        QTest::newRow("blank between words") << at << word << 5 << " " << 5 << 6;
        QTest::newRow("sign") << at << word << 6 << "=" << 6 << 7;
        QTest::newRow("word at a line break") << at << word << 10 << "\n" << 10 << 11;
        QTest::newRow("word before") << before << word << 6 << " " << 5 << 6;
        QTest::newRow("word after") << after << word << 1 << " " << 5 << 6;
        QTest::newRow("word after the row's last") << after << word << 9 << "\n" << 10 << 11;
        QTest::newRow("character") << at << character << 3 << "h" << 3 << 4;
        QTest::newRow("accented character") << at << character << 12 << accented << 12 << 14;
        // Offset 13 points at the accent itself. The answer goes back to 12, because the base
        // letter and its combining mark are one character to a reader.
        QTest::newRow("inside the accented one") << at << character << 13 << accented << 12 << 14;
        QTest::newRow("character before") << before << character << 14 << accented << 12 << 14;
        QTest::newRow("character after") << after << character << 9 << "\n" << 10 << 11;
        QTest::newRow("character at the end") << at << character << 18 << "" << 18 << 18;
        QTest::newRow("character before the end") << before << character << 18 << "\n" << 17 << 18;
        QTest::newRow("the whole text")
            << at << int(QAccessible::NoBoundary) << 3
            << QString::fromUtf8("alpha = 1;\n\ne\xCC\x81 x;\n") << 0 << 18;
        // -2 asks about the caret. At 8 in "alpha = 1;" stands the digit, so the word is "1" with
        // the range 8 to 9.
        QTest::newRow("-2 is the caret (at 8)") << at << word << -2 << "1" << 8 << 9;
        // The length is 18, so 19 is outside the text. The range -1 to -1 tells this apart from an
        // empty item at a valid place.
        QTest::newRow("beyond the end") << at << line << 19 << "" << -1 << -1;
        // Of the negative offsets, -1 and -2 have a meaning; -3 has none and is answered like an
        // offset past the end.
        QTest::newRow("negative") << before << word << -3 << "" << -1 << -1;
    }
    void itemsByBoundary() {
        QFETCH(int, ask);
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QFETCH(int, start);
        QFETCH(int, end);
        ListingView view;
        view.SetListing(ListingText::Of(SmallListing()));
        // Needed by the row that asks at -2; the other rows name their offsets and do not depend
        // on the caret.
        view.PlaceCaret(8);
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        // No row expects -5, so a query that leaves its range unset fails the comparison instead
        // of passing by luck.
        int gotStart = -5;
        int gotEnd = -5;
        const QString got = Item(text, Ask(ask), offset, QAccessible::TextBoundaryType(boundary),
                                 &gotStart, &gotEnd);
        QCOMPARE(got, expected);
        QCOMPARE(gotStart, start);
        QCOMPARE(gotEnd, end);
    }

    void linesTileTheText() {
        // Walking line by line from the start, as a reader does, meets every
        // row once and ends at the end.
        ListingView view;
        // The rows take 4, 1, 6 and 5 units with their breaks, 16 together. The blank row is there
        // because a reader must be able to step over it.
        view.SetListing(ListingText::Of(ListingOf({"one", "", "three", "four"})));
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        QStringList lines;
        int start = 0;
        int end = 0;
        QString line = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        // A blank row reads as "\n", which is not empty, so it does not stop the walk. Only the
        // last row, which has no break, gives an empty text and ends the loop.
        while (!line.isEmpty()) {
            lines << line;
            QCOMPARE(text->text(start, end), line);
            // The offset is passed by value, so start can be both the place to look from and the
            // variable that receives the new start. The next step then goes on from the line just
            // read.
            line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
        }
        QCOMPARE(lines, QStringList({"one\n", "\n", "three\n", "four\n"}));
        QCOMPARE(start, text->characterCount());
    }

    void panesKeepTheirNames() {
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(DistinctLines(50));
        const std::pair<QWidget*, QString> panes[] = {
            {f.SourceRE, "Listing"}, {f.RE1, "First copy"}, {f.RE2, "Second copy"}};
        for (const auto& [pane, name] : panes) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pane);
            QCOMPARE(iface->text(QAccessible::Name), name);
            QCOMPARE(iface->role(), QAccessible::EditableText);
            QVERIFY(iface->textInterface());
        }
        int start = 0;
        int end = 0;
        const int row7 = RowStartOf(f.SourceRE, 7);
        // Asking two characters into the row shows that the answer widens to the whole row, with
        // its break, and that start goes back to the row's beginning.
        QCOMPARE(
            TextOf(f.SourceRE)->textAtOffset(row7 + 2, QAccessible::LineBoundary, &start, &end),
            f.SourceRE->RowText(7) + "\n");
        QCOMPARE(start, row7);
    }

    void colourOfAMatchIsAnAttribute() {
        std::vector<std::string> lines = DistinctLines(1000);
        CopyBlock(lines, 11, 39, 5);   // lines 12-16 again at 40-44
        CopyBlock(lines, 99, 699, 7);  // lines 100-106 again at 700-706
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        f.SplitVertButtonClick();
        QAccessibleTextInterface* first = TextOf(f.RE1);
        QAccessibleTextInterface* second = TextOf(f.RE2);
        QVERIFY(first && second);
        int start = 0;
        int end = 0;
        // Without a chosen match the attributes name no colour at all. The search for "color:"
        // would also find "background-color:", so a background would fail here too.
        QVERIFY(!first->attributes(RowStartOf(f.RE1, 11), &start, &end).contains("color:"));

        w.Select(w.MatchRow("Matched 5 executable lines starting at 0012 and 0040"));

        const int block1 = RowStartOf(f.RE1, 11);
        const int block2 = RowStartOf(f.RE2, 39);
        QCOMPARE(f.Sel1.start, block1);
        // Asked in the middle of the block, the range must cover the whole stretch of one colour,
        // not just the character or the line. It therefore equals the selection the form keeps in
        // Sel1.
        QString attributes = first->attributes(block1 + 3, &start, &end);
        QVERIFY2(attributes.contains("color:rgb(0,0,255);"), qPrintable(attributes));
        QVERIFY2(attributes.contains("font-family:"), qPrintable(attributes));
        QCOMPARE(start, f.Sel1.start);
        QCOMPARE(end, f.Sel1.start + f.Sel1.length);
        QVERIFY(second->attributes(block2, &start, &end).contains("color:rgb(0,0,255);"));
        QCOMPARE(start, block2);
        // The coloured line reads as the line of the listing.
        QCOMPARE(first->textAtOffset(block1 + 3, QAccessible::LineBoundary, &start, &end),
                 f.RE1->RowText(11) + "\n");
        // Before the block: no colour, up to where the block starts.
        attributes = first->attributes(block1 - 1, &start, &end);
        // The unit before the block is the break of row 10. Its stretch of unchanged format
        // reaches back to 0 and ends where the blue begins.
        QVERIFY2(!attributes.contains("color:"), qPrintable(attributes));
        QCOMPARE(start, 0);
        QCOMPARE(end, block1);

        w.Select(w.MatchRow("Matched 7 executable lines starting at 0100 and 0700"));

        // The earlier block turned black again, explicitly; the new one is blue.
        QVERIFY(first->attributes(block1 + 3, &start, &end).contains("color:rgb(0,0,0);"));
        QVERIFY(
            first->attributes(RowStartOf(f.RE1, 99), &start, &end).contains("color:rgb(0,0,255);"));
    }

    void caretAndSelectionRoundTrip() {
        ListingView view;
        // The view must be shown and exposed before the steps below, which set the selection from
        // outside and then copy it as a user would.
        view.resize(300, 120);
        view.SetListing(ListingText::Of(
            ListingOf({"alpha = 1;", "beta = 2;", "gamma = 3;", "delta = 4;", "epsilon = 5;"})));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        int start = -1;
        int end = -1;
        // With nothing selected the query still fills both ends, here with 0, and the count tells
        // that there is no selection.
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, 0));
        QCOMPARE(text->selectionCount(), 0);

        // The first line takes [0,11) with its break, so 5 to 14 is " = 1;", the break, and "bet"
        // of the second line. The caret goes to the second argument.
        text->setSelection(0, 5, 14);
        QCOMPARE(view.SelectedText(), QString(" = 1;\nbet"));
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(5, 14));
        QCOMPARE(text->cursorPosition(), 14);
        view.copy();  // as the user's selection, it copies
        QCOMPARE(QGuiApplication::clipboard()->text(), QString(" = 1;\nbet"));

        // Backwards: the caret at the start.
        text->setSelection(0, 14, 5);
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(5, 14));
        QCOMPARE(text->cursorPosition(), 5);

        // Only the selection goes; the caret stays at 5, where the backward selection had left it.
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
        QCOMPARE(text->cursorPosition(), 5);

        text->addSelection(0, 3);
        QCOMPARE(view.SelectedText(), QString("alp"));
        // Setting the caret also drops the selection "alp". Offset 22 is the second letter of
        // "gamma", whose line starts at 21.
        text->setCursorPosition(22);
        QVERIFY(!view.HasSelection());
        QCOMPARE(view.CaretPosition(), 22);

        // Clamped to the text, as the view clamps the user's.
        text->setSelection(0, -4, 1000);
        // In setSelection -4 is cut to 0 and 1000 to the length, so the result is the whole text.
        // Negative offsets have no special meaning in this call.
        QCOMPARE(view.SelectedText(), view.toPlainText());

        // What the user selects is what the tools see.
        view.SetSelection(21, 26);
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(21, 26));
    }

    void caretSetFromOutsideComesIntoView() {
        ListingView view;
        view.resize(300, 120);
        view.SetListing(ListingText::Of(ListingOf(DistinctLines(500))));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        const int row = 300;
        // The view is 120 pixels high and row 300 is far below it, so the two checks that follow
        // hold only if setting the caret also scrolls.
        text->setCursorPosition(RowStartOf(&view, row) + 2);
        QVERIFY(view.FirstVisibleRow() <= row);
        QVERIFY(row < view.FirstVisibleRow() + view.RowsOnView());
        // The box of a character on view leads back to it.
        const int offset = RowStartOf(&view, row) + 3;
        // Both the box and the point are in screen coordinates, so the centre can go straight into
        // offsetAtPoint. The row must be on view first, which the scrolling above provides.
        const QRect box = text->characterRect(offset);
        QVERIFY(!box.isEmpty());
        QCOMPARE(text->offsetAtPoint(box.center()), offset);
        // Five pixels left of and above the viewport there is no text, and the answer is -1 rather
        // than the nearest character.
        QCOMPARE(text->offsetAtPoint(view.viewport()->mapToGlobal(QPoint(-5, -5))), -1);

        // From around row 300 back to row 10, so this scrolls upwards where the caret step
        // scrolled down.
        text->scrollToSubstring(RowStartOf(&view, 10), RowStartOf(&view, 11));
        QVERIFY(view.FirstVisibleRow() <= 10);
        QVERIFY(10 < view.FirstVisibleRow() + view.RowsOnView());
    }

    void eventsTellWhatChanged() {
        ListingView view;
        const auto listing = ListingText::Of(SmallListing());
        // Made after the view, so it is destroyed first and the tap is gone before the view is. It
        // also has to exist before SetListing, whose event is the first one checked.
        EventRecorder recorder;

        view.SetListing(listing);
        // One event is enough: the caret was at 0 in the empty view and is at 0 in the new text,
        // so no caret move is told.
        QCOMPARE(recorder.Types(), QList({QAccessible::TextUpdated}));
        QCOMPARE(recorder.events[0].object, &view);
        QCOMPARE(recorder.events[0].removed, QString());
        QCOMPARE(recorder.events[0].inserted, view.toPlainText());
        QCOMPARE(recorder.events[0].cursor, 0);

        recorder.events.clear();
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        text->setSelection(0, 2, 7);
        // The selection is told before the caret. A step that changes both must keep this order,
        // since the indexes below rely on it.
        QCOMPARE(recorder.Types(),
                 QList({QAccessible::TextSelectionChanged, QAccessible::TextCaretMoved}));
        QCOMPARE(recorder.events[0].selectionStart, 2);
        QCOMPARE(recorder.events[0].selectionEnd, 7);
        QCOMPARE(recorder.events[1].cursor, 7);

        // Collapsed at the caret: the selection went, the caret stayed.
        recorder.events.clear();
        view.PlaceCaret(7);
        // A selection that ends is told as an empty one, with both ends at the caret. The caret
        // was at 7 already, so no move follows.
        QCOMPARE(recorder.Types(), QList({QAccessible::TextSelectionChanged}));
        QCOMPARE(recorder.events[0].selectionStart, 7);
        QCOMPARE(recorder.events[0].selectionEnd, 7);

        recorder.events.clear();
        view.PlaceCaret(7);
        // The caret is there already and nothing is selected, so nothing is posted: tools hear
        // about changes, not about calls.
        QVERIFY(recorder.events.empty());
        view.PlaceCaret(3);
        QCOMPARE(recorder.Types(), QList({QAccessible::TextCaretMoved}));

        recorder.events.clear();
        view.ColourRange(0, 5, kBlue);
        QCOMPARE(recorder.Types(), QList({QAccessible::TextAttributeChanged}));

        // The same listing again changes no text; the colours go and the
        // caret goes home.
        recorder.events.clear();
        // The caret stood at 3 and the range 0 to 5 was blue, so both have something to lose here.
        // Without the two earlier steps there would be nothing for these events to tell.
        view.SetListing(listing);
        QCOMPARE(recorder.Types(),
                 QList({QAccessible::TextAttributeChanged, QAccessible::TextCaretMoved}));

        recorder.events.clear();
        view.clear();
        // The caret was home already, so clearing is one event, which carries the whole old text
        // as removed and nothing as inserted.
        QCOMPARE(recorder.Types(), QList({QAccessible::TextUpdated}));
        QCOMPARE(recorder.events[0].removed, listing->Text());
        QCOMPARE(recorder.events[0].inserted, QString());
    }

    void largeListingStaysCheap() {
        // Nothing copies the whole text per call: 100,000 questions on
        // 200,000 lines take milliseconds (a copy per call would take
        // minutes). The bound only catches that; the time is printed.
        constexpr int kRows = 200000;
        constexpr int kCalls = 100000;
        ListingView view;
        const auto listing = ListingText::Of(ListingOf(DistinctLines(kRows)));
        view.SetListing(listing);
        // Colours one stretch in each thousandth row, 200 in all, so that the attribute questions
        // below have many spans to look through and not just one.
        for (int row = 0; row < kRows; row += 1000) {
            view.ColourRange(static_cast<int>(listing->RowStart(row)), 5, kBlue);
        }
        QAccessibleTextInterface* text = TextOf(&view);
        QVERIFY(text);
        const int size = text->characterCount();
        QCOMPARE(size, static_cast<int>(listing->Text().size()));
        QElapsedTimer clock;
        clock.start();
        int start = 0;
        int end = 0;
        bool allRight = true;
        for (int call = 0; call < kCalls; ++call) {
            // Steps of 7919 scatter the questions over the text instead of walking it: 0, 7919,
            // 15838 and so on. The remainder stays below size, so the empty last row is not asked
            // for and each answer ends in a break. The product is formed in 64 bits.
            const int offset = static_cast<int>((static_cast<qint64>(call) * 7919) % size);
            const QString line =
                text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            const int row = listing->RowOfOffset(offset);
            // The line comes with its break and Row without it, hence the cut of one. The result
            // is collected here and verified after the times are printed.
            allRight = allRight && line.endsWith(u'\n') &&
                       QStringView(line).chopped(1) == listing->Row(row) &&
                       start == listing->RowStart(row);
        }
        // restart returns the time so far and begins again at zero, so the second figure holds the
        // second loop alone.
        const qint64 lines = clock.restart();
        for (int call = 0; call < kCalls; ++call) {
            const int offset = static_cast<int>((static_cast<qint64>(call) * 7919) % size);
            text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end);
            text->textBeforeOffset(offset, QAccessible::CharBoundary, &start, &end);
            text->attributes(offset, &start, &end);
        }
        const qint64 others = clock.elapsed();
        qInfo(
            "%d rows: %d line questions %lld ms; %d word, character and attribute questions "
            "%lld ms",
            kRows, kCalls, static_cast<long long>(lines), 3 * kCalls,
            static_cast<long long>(others));
        QVERIFY(allRight);
    }

    void statusMessageIsTheBarsDescription() {
        FormFixture f;
        f.WriteFile("a.c", Lines(kBlock) + Lines({"x = 0;"}) + Lines(kBlock));
        TForm1& form = f.Create();
        f.Activate();
        // The answer is queued before the click, because the click is what asks for a file.
        f.dialogs.openAnswers.push_back(f.Path("a.c"));
        form.LoadButtonClick();
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.StatusBar);
        QCOMPARE(bar->text(QAccessible::Name), QString("Status"));
        const QString status = QString::fromStdString(form.StatusText());
        QVERIFY2(status.startsWith("Processed 11 lines in "), qPrintable(status));
        QCOMPARE(bar->text(QAccessible::Description), status);

        // The ampersand must come through as written and not be taken for the mark of a shortcut
        // key.
        form.SetStatusText("a.c & b.c");
        QCOMPARE(bar->text(QAccessible::Description), QString("a.c & b.c"));
        // The message is cleared on the bar itself, not through the form. The description follows
        // what the bar shows, and the name stays "Status" throughout.
        form.StatusBar->clearMessage();
        QCOMPARE(bar->text(QAccessible::Description), QString());
        QCOMPARE(bar->text(QAccessible::Name), QString("Status"));
    }

    void matchLinesAreNamedByTheirText() {
        std::vector<std::string> lines = DistinctLines(300);
        CopyBlock(lines, 11, 39, 5);
        CopyBlock(lines, 99, 199, 7);
        ViewTestWindow w;
        TForm1& f = *w.form;
        w.Load(lines);
        const auto matches = f.MatchLines();
        // Checked before the loop, which indexes both entries. The two copied blocks differ in
        // length and text, so they give two separate matches.
        QCOMPARE(matches.size(), std::size_t{2});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.DupListBox);
        QCOMPARE(list->text(QAccessible::Name), QString("Matches"));
        QCOMPARE(list->childCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QAccessibleInterface* item = list->child(row);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name),
                     QString::fromStdString(matches[static_cast<std::size_t>(row)]));
        }
    }
};

TWINSCOPE_GUI_TEST(AccessibilityTest);

#include "AccessibilityTest.moc"
