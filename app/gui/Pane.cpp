#include "Pane.h"

#include <algorithm>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace twinscope {

namespace {

// Keeps both scroll positions of a pane across an operation that would
// otherwise bring the caret into view.
class ViewKeeper {
public:
    explicit ViewKeeper(QPlainTextEdit& pane)
        : pane_(pane),
          vertical_(pane.verticalScrollBar()->value()),
          horizontal_(pane.horizontalScrollBar()->value()) {}
    ~ViewKeeper() {
        pane_.verticalScrollBar()->setValue(vertical_);
        pane_.horizontalScrollBar()->setValue(horizontal_);
    }
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    QPlainTextEdit& pane_;
    int vertical_;
    int horizontal_;
};

// What a pane filled by FillListingPanes remembers, a child of its document
// so that it goes with it: whether the document still holds just the
// listing, and the stretches coloured since.
class ListingRecord : public QObject {
public:
    explicit ListingRecord(QTextDocument* document) : QObject(document) {
        setObjectName(QStringLiteral("ListingRecord"));
        connect(document, &QTextDocument::contentsChange, this, [this](int, int, int) {
            if (!colouring) {
                holdsListing = false;  // typed into, pasted, undone...
            }
        });
    }
    bool holdsListing = false;
    bool colouring = false;
    std::vector<std::pair<int, int>> coloured;  // start, end
};

ListingRecord* RecordOf(const QPlainTextEdit& pane) {
    return pane.document()->findChild<ListingRecord*>(QStringLiteral("ListingRecord"),
                                                      Qt::FindDirectChildrenOnly);
}

int TextLength(const QPlainTextEdit& pane) {
    // characterCount() includes the closing paragraph separator.
    return pane.document()->characterCount() - 1;
}

}  // namespace

void SetBlackOnWhite(QPlainTextEdit& pane) {
    QPalette palette = pane.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    pane.setPalette(palette);
}

void SetPaneScrollBars(QPlainTextEdit& pane, bool withHorizontal) {
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane.setHorizontalScrollBarPolicy(withHorizontal ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
}

void FillPane(QPlainTextEdit& pane, const QString& text) {
    // Qt gives the whole new text the character format found at the caret;
    // left inside a coloured block, the caret would colour everything.
    pane.setCurrentCharFormat(QTextCharFormat());
    pane.setPlainText(text);
}

namespace {

bool HoldsListing(const QPlainTextEdit& pane) {
    const ListingRecord* record = RecordOf(pane);
    return record && record->holdsListing;
}

// Takes the colouring off a pane that still holds the listing and puts caret
// and view back to the start, as a new fill would leave them.
void ClearColouring(QPlainTextEdit& pane) {
    ListingRecord* record = RecordOf(pane);
    record->colouring = true;
    QTextCursor cursor(pane.document());
    for (const auto& [from, to] : record->coloured) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
    record->colouring = false;
    record->coloured.clear();
    pane.document()->clearUndoRedoStacks();
    pane.setCurrentCharFormat(QTextCharFormat());
    PlaceCaret(pane, 0);
    pane.verticalScrollBar()->setValue(0);
    pane.horizontalScrollBar()->setValue(0);
}

void MarkListingFilled(QPlainTextEdit& pane) {
    ListingRecord* record = RecordOf(pane);
    if (!record) {
        record = new ListingRecord(pane.document());
    }
    record->coloured.clear();
    record->holdsListing = true;
}

// A plain-text document of the text, built on whatever thread calls it and
// handed over to the thread `owner` (it has no layout yet: layouts measure
// text with fonts, which belongs to the user-interface thread).
std::unique_ptr<QTextDocument> BuildDocument(const QString& text, QThread* owner) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    document->setUndoRedoEnabled(true);
    document->moveToThread(owner);
    return document;
}

// Puts a document built by BuildDocument into the pane in place of its own.
void AdoptDocument(QPlainTextEdit& pane, std::unique_ptr<QTextDocument> document) {
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setDefaultFont(pane.font());
    // Qt deletes the pane's first document itself; one adopted before is ours.
    QTextDocument* previous = pane.document();
    const bool previousIsOurs = previous->parent() == &pane;
    document->setParent(&pane);
    pane.setDocument(document.release());
    if (previousIsOurs) {
        delete previous;
    }
    pane.setCurrentCharFormat(QTextCharFormat());
}

}  // namespace

void FillListingPanes(QPlainTextEdit& first, QPlainTextEdit& second,
                      const std::function<QString()>& text) {
    const bool keepFirst = HoldsListing(first);
    const bool keepSecond = HoldsListing(second);
    if (keepFirst) {
        ClearColouring(first);
    }
    if (keepSecond) {
        ClearColouring(second);
    }
    if (keepFirst && keepSecond) {
        return;
    }
    const QString listing = text();
    if (keepFirst || keepSecond) {
        QPlainTextEdit& pane = keepFirst ? second : first;
        FillPane(pane, listing);
        MarkListingFilled(pane);
        return;
    }
    // Building a text document costs some microseconds a line, seconds for a
    // long listing; the second pane's is built on a second thread meanwhile.
    QThread* const owner = second.thread();
    std::future<std::unique_ptr<QTextDocument>> built =
        std::async(std::launch::async, [listing, owner] { return BuildDocument(listing, owner); });
    FillPane(first, listing);
    MarkListingFilled(first);
    AdoptDocument(second, built.get());
    MarkListingFilled(second);
}

void ForgetListing(QPlainTextEdit& pane) {
    if (ListingRecord* record = RecordOf(pane)) {
        record->holdsListing = false;
    }
}

int FirstVisibleRow(const QPlainTextEdit& pane) {
    return pane.verticalScrollBar()->value();
}

std::optional<int> RowStart(const QPlainTextEdit& pane, int row) {
    const QTextBlock block = pane.document()->findBlockByNumber(row);
    if (row < 0 || !block.isValid()) {
        return std::nullopt;
    }
    return block.position();
}

void ScrollRows(QPlainTextEdit& pane, int delta) {
    QScrollBar* bar = pane.verticalScrollBar();
    const long long target = static_cast<long long>(bar->value()) + delta;
    bar->setValue(static_cast<int>(std::clamp<long long>(target, bar->minimum(), bar->maximum())));
}

void ColourRange(QPlainTextEdit& pane, int start, int length, const QColor& colour) {
    const int textLength = TextLength(pane);
    const int from = std::clamp(start, 0, textLength);
    const int to = static_cast<int>(std::clamp<long long>(
        static_cast<long long>(from) + std::max(length, 0), from, textLength));
    if (from == to) {
        return;
    }
    ListingRecord* record = RecordOf(pane);
    if (record) {
        record->colouring = true;
        // A block turned black again was recorded when it turned blue.
        auto& coloured = record->coloured;
        const std::pair<int, int> stretch(from, to);
        const std::size_t n = coloured.size();
        if (!(n >= 1 && coloured[n - 1] == stretch) && !(n >= 2 && coloured[n - 2] == stretch)) {
            coloured.push_back(stretch);
        }
    }
    // A cursor of the document, not the pane's own, so that the view stays.
    QTextCursor cursor(pane.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.mergeCharFormat(format);
    if (record) {
        record->colouring = false;
    }
}

void PlaceCaret(QPlainTextEdit& pane, int offset) {
    ViewKeeper keeper(pane);
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(std::clamp(offset, 0, TextLength(pane)));
    pane.setTextCursor(cursor);
}

}  // namespace twinscope
