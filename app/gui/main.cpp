// Process entry of the window program: the application, the main window, the
// event loop. An error while the window is being built is shown in the error
// box and ends the program with status 1.
#include <memory>

#include "app/gui/Application.h"
#include "app/gui/Dialogs.h"
#include "app/gui/Unit1.h"

int main(int argc, char** argv) {
    twinscope::StandardDialogs dialogs;
    twinscope::Application app(argc, argv, dialogs);
    QCoreApplication::setApplicationName("twinscope");

    LaunchInfo launch;
    launch.programPath = QCoreApplication::applicationFilePath().toLocal8Bit().toStdString();
    // The application took its own options (-platform ...) out of argv; the
    // rest are ours, kept as the bytes they are (file names need not be UTF-8).
    for (int i = 1; i < argc; ++i) {
        launch.parameters.emplace_back(argv[i]);
    }

    std::unique_ptr<TForm1> form;
    if (!twinscope::RunShowingErrors(dialogs,
                                     [&] { form = std::make_unique<TForm1>(launch, dialogs); })) {
        return 1;
    }
    form->show();
    return QApplication::exec();
}
