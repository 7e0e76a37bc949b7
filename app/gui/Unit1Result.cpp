// File > Open Result: the clone classes of a result that twinscope-cli
// wrote with --format json, shown in the classes list as a folder run's are,
// without a run. A copy whose file changed since is marked stale; the copies
// of a token run are shown unchecked, since the check compares whole lines.

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/gui/CopiesCode.h"
#include "app/gui/Dialogs.h"
#include "app/gui/FolderRun.h"
#include "app/gui/Unit1.h"
#include "core/ResultFile.h"
#include "core/StaleCopies.h"

using namespace twinscope;

namespace {

const char* const kTokenRunUnchecked =
    "a token run (--tokens): copies shown as written, none checked for changes since";

}  // namespace

void TForm1::SetUpResultFiles() {
    FileOpenResult = new QAction(tr("Open &Result…"), this);
    FileOpenResult->setObjectName("FileOpenResult");
    FileMenu->insertAction(MultiDialog, FileOpenResult);
    connect(FileOpenResult, &QAction::triggered, this,
            [this] { RunHandler(&TForm1::OpenResultClick); });
}

void TForm1::OpenResultClick() {
    if (Folder->Running()) {
        return;
    }
    const std::optional<std::string> path = Dialogs().ResultFileName(this);
    if (path) {
        OpenResult(*path);
    }
}

void TForm1::OpenResult(const std::string& path) {
    // Names are read below the result's own folder, and shown below it too.
    const QFileInfo info(QString::fromLocal8Bit(path));
    const std::string absolute = info.absoluteFilePath().toLocal8Bit().toStdString();
    const std::string folder = info.absolutePath().toLocal8Bit().toStdString();
    // Reading is quick; checking the copies reads every file they name.
    const bool started = StartFolderJob(
        [absolute, folder](const FolderRunControl& control) {
            ResultClasses result = ReadResultFile(absolute);
            FolderAnalysis analysis;
            analysis.folder = folder;
            for (const std::string& name : result.files) {
                analysis.files.push_back(ResultCopyPath(absolute, name));
            }
            if (result.tokens) {
                analysis.notes.push_back(kTokenRunUnchecked);
            } else {
                analysis.stale =
                    StaleCopies(result, analysis.files, control.step, control.cancelled);
            }
            if (control.cancelled && control.cancelled()) {
                throw FolderRunCancelled{};
            }
            analysis.classes = std::move(result.classes);
            analysis.code = ReadCopiesCode(analysis, control.cancelled);
            return analysis;
        },
        "Reading " + path + " ...");
    if (!started) {
        SetStatusText("A folder run is going; open the result once it has ended");
    }
}
