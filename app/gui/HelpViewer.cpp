/*
 * Builds a top-level window around a rich-text browser and loads a local HTML file into it. The
 * constructor makes the widgets and wires the ways to close; ShowFile can then be called again and
 * again, each call replacing the text, while CentreOver only moves the window.
 */
#include "app/gui/HelpViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/FileBytes.h"

namespace twinscope {

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser), closeButton_(nullptr) {
    setObjectName("HelpViewer");
    setWindowTitle("Twinscope Help");
    browser_->setObjectName("HelpBrowser");
    browser_->setAccessibleName("Help text");
    browser_->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    closeButton_ = buttons->button(QDialogButtonBox::Close);
    closeButton_->setObjectName("HelpCloseButton");
    // The box reports its Close button through rejected, since that button has the reject role.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(browser_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(6, 0, 6, 0);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    resize(720, 600);
}

void HelpViewer::ShowFile(const std::string& path) {
    // Read it ourselves first so that an unreadable file gives the usual
    // error message rather than an empty window.
    const std::string bytes = ReadFileBytes(path);
    // The read comes before any change to the browser, so when it throws, the page shown earlier
    // stays.
    const QString local = QString::fromLocal8Bit(path.c_str());
    browser_->setSearchPaths({QFileInfo(local).absolutePath()});
    browser_->setHtml(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // setHtml is given text without a location, so the base URL tells the browser which file
    // relative links belong to.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()));
    browser_->moveCursor(QTextCursor::Start);
}

void HelpViewer::CentreOver(const QWidget& owner) {
    // Frame geometry counts the title bar and borders, and move() places the frame's corner, so
    // both sides use the same coordinates.
    QRect frame = frameGeometry();
    frame.moveCenter(owner.window()->frameGeometry().center());
    move(frame.topLeft());
}

}  // namespace twinscope
