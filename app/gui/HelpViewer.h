// HelpViewer: a window of its own that shows the HTML help file, with links
// followed inside the file. One per main window, reused by every Help command.
#pragma once

#include <QWidget>
#include <string>

class QTextBrowser;

namespace twinscope {

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the file's contents from the top; raises LoadError when it
    // cannot be read.
    void ShowFile(const std::string& path);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace twinscope
