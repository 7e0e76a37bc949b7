#include "app/gui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "app/gui/HelpViewer.h"

namespace twinscope {

namespace {

std::optional<std::string> Chosen(const QString& name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return std::string(name.toLocal8Bit().constData());
}

// Message texts use CR LF between lines; a Qt label wants LF.
QString BoxText(const std::string& text) {
    return QString::fromUtf8(text.c_str()).replace("\r\n", "\n");
}

}  // namespace

struct StandardDialogs::Impl {
    QPointer<HelpViewer> helpViewer;
};

StandardDialogs::StandardDialogs() : impl_(std::make_unique<Impl>()) {}

StandardDialogs::~StandardDialogs() = default;

std::optional<std::string> StandardDialogs::OpenFileName(QWidget* parent) {
    return Chosen(QFileDialog::getOpenFileName(parent));
}

std::optional<std::string> StandardDialogs::SaveFileName(QWidget* parent) {
    // The report replaces an existing file without a question.
    return Chosen(QFileDialog::getSaveFileName(parent, QString(), QString(), QString(), nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

std::vector<std::string> StandardDialogs::MultiFileNames(QWidget* parent) {
    return RunMultiFileDialog(parent);
}

std::optional<std::string> StandardDialogs::FolderName(QWidget* parent) {
    return Chosen(QFileDialog::getExistingDirectory(parent));
}

std::optional<std::string> StandardDialogs::ResultFileName(QWidget* parent) {
    return Chosen(QFileDialog::getOpenFileName(parent, QObject::tr("Open Result"), QString(),
                                               QObject::tr("Results (*.json);;All files (*)")));
}

void StandardDialogs::MessageBox(QWidget* parent, const std::string& caption,
                                 const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption.c_str()), BoxText(text),
                    QMessageBox::Ok, parent);
    box.exec();
}

void StandardDialogs::ErrorBox(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Error", BoxText(text), QMessageBox::Ok, parent);
    box.exec();
}

void StandardDialogs::ShowHelp(QWidget* parent, const std::string& path) {
    const bool opening = impl_->helpViewer.isNull();
    if (opening) {
        // Owned by the main window (a child that is a window of its own), so
        // it goes when the main window goes.
        impl_->helpViewer = new HelpViewer(parent);
    }
    impl_->helpViewer->ShowFile(path);
    impl_->helpViewer->show();
    // Over the window that asked for it, once its frame is known; later the
    // viewer stays where the user moved it.
    if (opening && parent != nullptr) {
        impl_->helpViewer->CentreOver(*parent);
    }
    impl_->helpViewer->raise();
    impl_->helpViewer->activateWindow();
}

}  // namespace twinscope
