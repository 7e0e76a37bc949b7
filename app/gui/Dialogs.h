// Dialogs: everything the main window asks a person. The window never opens a
// Qt dialog itself; it goes through this interface so that a test can answer
// with prepared replies and look at what would have been shown, and no test
// ever waits for a person.
//
// Ownership: whoever creates a TForm1 keeps its Dialogs alive for the whole
// life of the window (main.cpp keeps one StandardDialogs; a test keeps its fake).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace twinscope {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A file to read: the platform's open dialog with its default settings
    // (no filter, no title, no start folder). nullopt when cancelled.
    virtual std::optional<std::string> OpenFileName(QWidget* parent) = 0;
    // A file to write; the file need not exist and is replaced without a
    // question. nullopt when cancelled.
    virtual std::optional<std::string> SaveFileName(QWidget* parent) = 0;
    // The names collected by the multi-file dialog, in order; empty when the
    // user cancelled or gave none.
    virtual std::vector<std::string> MultiFileNames(QWidget* parent) = 0;
    // A folder whose source files are analysed together; nullopt when cancelled.
    virtual std::optional<std::string> FolderName(QWidget* parent) = 0;
    // A result file of twinscope-cli --format json; nullopt when cancelled.
    virtual std::optional<std::string> ResultFileName(QWidget* parent) = 0;
    // A message box with an OK button and no icon; returns when it is closed.
    virtual void MessageBox(QWidget* parent, const std::string& caption,
                            const std::string& text) = 0;
    // The top level's box for an error that ended a command.
    virtual void ErrorBox(QWidget* parent, const std::string& text) = 0;
    // Shows the help file at path (it exists) in the help viewer.
    virtual void ShowHelp(QWidget* parent, const std::string& path) = 0;
};

// The real thing: Qt's file dialogs and message boxes, the multi-file dialog
// TForm2 and the help viewer window.
class StandardDialogs : public Dialogs {
public:
    StandardDialogs();
    ~StandardDialogs() override;

    std::optional<std::string> OpenFileName(QWidget* parent) override;
    std::optional<std::string> SaveFileName(QWidget* parent) override;
    std::vector<std::string> MultiFileNames(QWidget* parent) override;
    std::optional<std::string> FolderName(QWidget* parent) override;
    std::optional<std::string> ResultFileName(QWidget* parent) override;
    void MessageBox(QWidget* parent, const std::string& caption, const std::string& text) override;
    void ErrorBox(QWidget* parent, const std::string& text) override;
    void ShowHelp(QWidget* parent, const std::string& path) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the multi-file dialog modally with parent as its owner and returns the
// names it handed back (empty when cancelled). Defined with the dialog.
std::vector<std::string> RunMultiFileDialog(QWidget* parent);

}  // namespace twinscope
