// Process entry of the window program: the application, the main window, the
// event loop. An error while the window is being built is shown in the error
// box and ends the program with status 1.
#include <QStringList>
#include <exception>

#include "Application.h"
#include "Dialogs.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    twinscope::StandardDialogs dialogs;
    twinscope::Application app(argc, argv, dialogs);
    QCoreApplication::setApplicationName("twinscope");

    LaunchInfo launch;
    launch.programPath = QCoreApplication::applicationFilePath().toLocal8Bit().toStdString();
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        launch.parameters.push_back(arguments[i].toLocal8Bit().toStdString());
    }

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>(launch, dialogs);
    } catch (const std::exception& error) {
        dialogs.ErrorBox(nullptr, twinscope::ErrorText(error));
        return 1;
    } catch (...) {
        dialogs.ErrorBox(nullptr, "");
        return 1;
    }
    form->show();
    return QApplication::exec();
}
