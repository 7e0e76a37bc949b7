// Opening a place of a file in the user's editor: the command in $VISUAL,
// else $EDITOR, cut into program and arguments at blanks outside double
// quotes (QProcess::splitCommand: single quotes do not group), never run
// by a shell, then "+LINE" and the path, each one argument. Without either
// variable the desktop opens the file as it opens any file.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace twinscope {

struct EditorCommand {
    QString program;
    QStringList arguments;
    bool operator==(const EditorCommand&) const = default;
};

// The command for path at line (1-based) from the editor variables' values;
// nullopt when neither names a program.
std::optional<EditorCommand> EditorCommandFor(const QString& visual, const QString& editor,
                                              const QString& path, int line);

// Starts the editor of this process's environment on path at line, detached;
// the file goes to the desktop when no editor is set. Returns "" once started,
// else a one-line message for the status bar.
QString OpenInEditor(const QString& path, int line);

}  // namespace twinscope
