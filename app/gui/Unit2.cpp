#include "app/gui/Unit2.h"

#include "app/gui/Dialogs.h"
#include "app/gui/Pane.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Takes a drag that carries URLs, as a copy (or a link) only: accepting a
// move would let the file manager delete the files it dragged.
bool AcceptUrlDrag(QDropEvent* event) {
    if (event->mimeData() == nullptr || !event->mimeData()->hasUrls()) {
        return false;
    }
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (event->possibleActions() & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else {
        return false;
    }
    event->accept();
    return true;
}

QTextCharFormat ForegroundFormat(const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

}  // namespace

TForm2Services StandardTForm2Services() {
    TForm2Services services;
    services.openFiles = [](QWidget* parent) { return QFileDialog::getOpenFileNames(parent); };
    services.message = [](QWidget* parent, const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
        box.exec();
    };
    return services;
}

TForm2::TForm2(QWidget* owner, twinscope::StringList& result, TForm2Services services)
    : QDialog(owner), result_(result), services_(std::move(services)) {
    result_.Clear();

    setObjectName("Form2");
    setWindowTitle("Drag & Drop Multiple Files");
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    // A fixed frame; Qt centres a dialog on its parent's window when shown.
    setFixedSize(440, 307);
    setSizeGripEnabled(false);

    FilesRE = new QPlainTextEdit(this);
    FilesRE->setObjectName("FilesRE");
    FilesRE->setAccessibleName("File names");
    FilesRE->setGeometry(8, 8, 425, 249);
    FilesRE->setLineWrapMode(QPlainTextEdit::NoWrap);
    FilesRE->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FilesRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FilesRE->setTabChangesFocus(true);
    twinscope::SetBlackOnWhite(*FilesRE);
    // File drags over the box add names like drags over the rest of the
    // dialog; text dragged within the box still moves as text.
    FilesRE->viewport()->installEventFilter(this);

    BrowseButton = new QPushButton("Browse For Files", this);
    BrowseButton->setObjectName("BrowseButton");
    BrowseButton->setGeometry(8, 272, 105, 25);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(208, 272, 67, 25);
    ReturnButton = new QPushButton("Return With Files", this);
    ReturnButton->setObjectName("ReturnButton");
    ReturnButton->setGeometry(328, 272, 105, 25);
    for (QPushButton* button : {BrowseButton, CancelButton, ReturnButton}) {
        button->setAutoDefault(false);
    }

    setTabOrder(FilesRE, BrowseButton);
    setTabOrder(BrowseButton, CancelButton);
    setTabOrder(CancelButton, ReturnButton);
    FilesRE->setFocus();

    connect(BrowseButton, &QPushButton::clicked, this, &TForm2::BrowseButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TForm2::CancelButtonClick);
    connect(ReturnButton, &QPushButton::clicked, this, &TForm2::ReturnButtonClick);

    setAcceptDrops(true);
}

bool TForm2::IsExistingFile(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    std::error_code error;
    const auto status = std::filesystem::status(QFile::encodeName(name).toStdString(), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void TForm2::AppendLine(const QString& name) {
    QTextDocument* document = FilesRE->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // New names are black even when the text before them was coloured by
    // a failed check.
    cursor.setCharFormat(ForegroundFormat(Qt::black));
    // An empty last line (an empty box, or text that ends in a line break)
    // takes the name itself rather than leaving a gap.
    if (!document->lastBlock().text().isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(name);
}

void TForm2::AddNames(const QStringList& names, bool mustExist) {
    // Case-folded lines, so that a drop of thousands of files costs one pass
    // over the box rather than one per file.
    QSet<QString> listed;
    for (QTextBlock block = FilesRE->document()->begin(); block.isValid(); block = block.next()) {
        listed.insert(block.text().toCaseFolded());
    }
    for (const QString& name : names) {
        if (mustExist && !IsExistingFile(name)) {
            continue;
        }
        const QString folded = name.toCaseFolded();
        if (listed.contains(folded)) {
            continue;
        }
        AppendLine(name);
        listed.insert(folded);
    }
}

void TForm2::FilesDropped(const QList<QUrl>& urls) {
    QStringList names;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            names << url.toLocalFile();
        }
    }
    AddNames(names, true);
}

void TForm2::BrowseButtonClick() {
    if (!services_.openFiles) {
        return;
    }
    // Existence is checked by "Return With Files", not here.
    AddNames(services_.openFiles(this), false);
}

void TForm2::CancelButtonClick() {
    reject();
}

void TForm2::ReturnButtonClick() {
    QTextDocument* document = FilesRE->document();
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(ForegroundFormat(Qt::black));

    QString message;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString name = block.text();
        if (name.isEmpty()) {
            continue;
        }
        if (IsExistingFile(name)) {
            result_.Append(QFile::encodeName(name).toStdString());
            continue;
        }
        result_.Clear();
        message = name + " does not exist";
        // The line together with its line break; the last line has none.
        const int start = block.position();
        const int end =
            std::min(start + static_cast<int>(name.size()) + 1, document->characterCount() - 1);
        QTextCursor line(document);
        line.setPosition(start);
        line.setPosition(end, QTextCursor::KeepAnchor);
        line.mergeCharFormat(ForegroundFormat(QColor(0, 0, 255)));
        // The caret goes to the start of the offending line, without a
        // selection that would hide its colour.
        QTextCursor caret(document);
        caret.setPosition(start);
        FilesRE->setTextCursor(caret);
        break;
    }

    if (!message.isEmpty()) {
        if (services_.message) {
            services_.message(this, "ERROR", message);
        }
        return;
    }
    accept();
}

void TForm2::dragEnterEvent(QDragEnterEvent* event) {
    if (!AcceptUrlDrag(event)) {
        event->ignore();
    }
}

void TForm2::dragMoveEvent(QDragMoveEvent* event) {
    if (!AcceptUrlDrag(event)) {
        event->ignore();
    }
}

void TForm2::dropEvent(QDropEvent* event) {
    if (!AcceptUrlDrag(event)) {
        event->ignore();
        return;
    }
    FilesDropped(event->mimeData()->urls());
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FilesRE->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
                if (AcceptUrlDrag(static_cast<QDropEvent*>(event))) {
                    return true;
                }
                break;
            case QEvent::Drop:
                if (AcceptUrlDrag(static_cast<QDropEvent*>(event))) {
                    FilesDropped(static_cast<QDropEvent*>(event)->mimeData()->urls());
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace twinscope {

std::vector<std::string> RunMultiFileDialog(QWidget* parent) {
    StringList names;
    {
        TForm2 dialog(parent, names);
        dialog.exec();
    }
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(names.Count()));
    for (const auto& entry : names.Entries()) {
        result.emplace_back(entry.text);
    }
    return result;
}

}  // namespace twinscope
