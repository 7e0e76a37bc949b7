/*
 * Builds the editor's command line from the environment and starts it detached, or hands the file
 * to the desktop when neither variable names a program. Failure comes back as text for the caller
 * to show; an empty string means success.
 */
#include "app/gui/EditorLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace twinscope {

std::optional<EditorCommand> EditorCommandFor(const QString& visual, const QString& editor,
                                              const QString& path, int line) {
    for (const QString& value : {visual, editor}) {
        QStringList words = QProcess::splitCommand(value);
        if (words.isEmpty()) {
            continue;  // unset or blank: the next one
        }
        EditorCommand command;
        command.program = words.takeFirst();
        command.arguments = words;
        command.arguments << "+" + QString::number(line) << path;
        return command;
    }
    return std::nullopt;
}

QString OpenInEditor(const QString& path, int line) {
    const std::optional<EditorCommand> command = EditorCommandFor(
        qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"), path, line);
    if (!command) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            return QString();
        }
        return "Cannot open " + path + ": no editor is set ($VISUAL, $EDITOR) and the desktop " +
               "did not open it";
    }
    QProcess process;
    process.setProgram(command->program);
    process.setArguments(command->arguments);
    if (process.startDetached()) {
        return QString();
    }
    QString message = "Cannot start the editor \"" + command->program + "\"";
    if (process.error() == QProcess::FailedToStart) {
        message += ": " + process.errorString();
    }
    return message;
}

}  // namespace twinscope
