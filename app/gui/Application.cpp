#include "Application.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Unit1.h"

namespace twinscope {

Application::Application(int& argc, char** argv, Dialogs& fallback)
    : QApplication(argc, argv), fallback_(fallback) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(receiver, ErrorText(error));
    } catch (...) {
        ShowError(receiver, "An unexpected error ended the command.");
    }
    // The event was handled, if not to the end.
    return true;
}

void Application::ShowError(QObject* receiver, const std::string& message) {
    ++errorCount_;
    for (QObject* object = receiver; object != nullptr; object = object->parent()) {
        if (auto* form = qobject_cast<TForm1*>(object)) {
            form->Dialogs().ErrorBox(form, message);
            return;
        }
    }
    fallback_.ErrorBox(nullptr, message);
}

std::string ErrorText(const std::exception& error) {
    if (dynamic_cast<const Error*>(&error) != nullptr) {
        return error.what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "Not enough memory to finish the command.";
    }
    return std::string("Unexpected error: ") + error.what();
}

}  // namespace twinscope
