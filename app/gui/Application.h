// Application: the program's top level. Every event reaches its handler
// through notify(); an error that escapes a handler (a file that cannot be
// read, a listing too short, a number that does not convert) is caught here,
// before it could cross Qt's event loop, and shown in the error box of the
// window it came from. The program then goes on with what was done so far.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace twinscope {

class Dialogs;

class Application : public QApplication {
    Q_OBJECT

public:
    // fallback shows errors whose receiver belongs to no main window.
    Application(int& argc, char** argv, Dialogs& fallback);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Shows message in the error box of the main window that receiver
    // belongs to (or of the fallback).
    void ShowError(QObject* receiver, const std::string& message);

    Dialogs& fallback_;
};

// The text shown for an exception: an engine error's own message, else a
// short explanation with what() in it.
std::string ErrorText(const std::exception& error);

// Runs step; an exception escaping it is shown in the error box of dialogs and
// the result is false. main builds the main window this way and ends with
// status 1 when it fails.
bool RunShowingErrors(Dialogs& dialogs, const std::function<void()>& step);

}  // namespace twinscope
