// TForm2: the "Drag & Drop Multiple Files" dialog that collects the names of
// a multi-file run. Names arrive by dropping files from the file manager, by
// the "Browse For Files" dialog, or by typing into FilesRE, one per line.
// "Return With Files" checks that every named file exists and only then
// hands the names back; "Cancel" (or the frame's close button) hands back
// nothing.
//
// Ownership: the dialog refers to the caller's result list without owning
// it. The list is emptied when the dialog is built and filled only by a
// successful "Return With Files", so a caller that finds it empty after the
// dialog has closed knows that the user gave no names.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "engine/StringList.h"

class QPlainTextEdit;
class QPushButton;

// The dialog's outside world, replaceable so that tests never wait for a
// person: the multi-selection open dialog (full paths, empty when cancelled)
// and a message box with caption and text.
struct TForm2Services {
    std::function<QStringList(QWidget* parent)> openFiles;
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> message;
};

// Qt's own file dialog and message box.
TForm2Services StandardTForm2Services();

class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(QWidget* owner, twinscope::StringList& result,
           TForm2Services services = StandardTForm2Services());

    // Appends the local files among the dropped items that are not listed
    // yet; folders, missing and non-local items are passed over silently.
    void FilesDropped(const QList<QUrl>& urls);

    void BrowseButtonClick();
    void CancelButtonClick();
    void ReturnButtonClick();

    // An existing file that is not a directory.
    static bool IsExistingFile(const QString& name);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends each name that no line of FilesRE equals (ignoring letter
    // case), in order; with mustExist only names of existing files.
    void AddNames(const QStringList& names, bool mustExist);
    void AppendLine(const QString& name);

    twinscope::StringList& result_;
    TForm2Services services_;
    QPlainTextEdit* FilesRE = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ReturnButton = nullptr;
};
