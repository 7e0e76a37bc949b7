#include "HelpViewer.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "StringList.h"

namespace twinscope {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser) {
    setObjectName("HelpViewer");
    setWindowTitle("Twinscope Help");
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 600);
}

void HelpViewer::ShowFile(const std::string& path) {
    // Read it ourselves first so that an unreadable file gives the usual
    // error message rather than an empty window.
    const std::string bytes = ReadFileBytes(path);
    const QString local = QString::fromLocal8Bit(path.c_str());
    browser_->setSearchPaths({QFileInfo(local).absolutePath()});
    browser_->setHtml(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()));
    browser_->moveCursor(QTextCursor::Start);
}

}  // namespace twinscope
