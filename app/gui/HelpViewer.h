// HelpViewer: a window of its own that shows the HTML help file, with links
// followed inside the file. One per main window, reused by every Help command.
// Esc, Ctrl+W and its Close button close it.
#pragma once

#include <QWidget>
#include <string>

class QPushButton;
class QTextBrowser;

namespace twinscope {

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the file's contents from the top; raises LoadError when it
    // cannot be read.
    void ShowFile(const std::string& path);
    // Puts the viewer's centre on the centre of owner's window frame.
    void CentreOver(const QWidget& owner);
    QTextBrowser* Browser() const { return browser_; }
    QPushButton* CloseButton() const { return closeButton_; }

private:
    QTextBrowser* browser_;
    QPushButton* closeButton_;
};

}  // namespace twinscope
