/*
 * Keeps exceptions from leaving event handlers or a start-up step and shows them as error boxes
 * instead. notify and RunShowingErrors catch, ErrorText words the message, and ShowError picks the
 * window that displays it.
 */
#include "app/gui/Application.h"

#include "app/gui/Dialogs.h"
#include "app/gui/Unit1.h"
#include "engine/Errors.h"

namespace twinscope {

namespace {
const char* const kUnknownError = "An unexpected error of an unknown kind occurred.";
}  // namespace

// Both argc and fallback are held by reference, so they must outlive the application object.
Application::Application(int& argc, char** argv, Dialogs& fallback)
    : QApplication(argc, argv), fallback_(fallback) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(receiver, ErrorText(error));
    } catch (...) {
        ShowError(receiver, kUnknownError);
    }
    // The event was handled, if not to the end.
    return true;
}

bool RunShowingErrors(Dialogs& dialogs, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        dialogs.ErrorBox(nullptr, ErrorText(error));
    } catch (...) {
        dialogs.ErrorBox(nullptr, kUnknownError);
    }
    return false;
}

// Climbs from the receiver itself through its parents, so an error in a nested button reaches its
// form's dialogs.
void Application::ShowError(QObject* receiver, const std::string& message) {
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
    // Gets its own text because what() of this exception tells a user little.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "Not enough memory to finish the command.";
    }
    return std::string("Unexpected error: ") + error.what();
}

}  // namespace twinscope
