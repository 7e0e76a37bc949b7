// File > Open Result: the clone classes of a result that twinscope-cli
// wrote with --format json, shown in the classes list as a folder run's are,
// without a run. A copy whose file changed since is marked stale.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "app/gui/Dialogs.h"
#include "app/gui/FolderRun.h"
#include "app/gui/Unit1.h"
#include "app/gui/WaitCursor.h"
#include "core/ResultFile.h"
#include "core/StaleCopies.h"

using namespace twinscope;

void TForm1::SetUpResultFiles() {
    FileOpenResult = new QAction(tr("Open &Result…"), this);
    FileOpenResult->setObjectName("FileOpenResult");
    FileMenu->insertAction(MultiDialog, FileOpenResult);
    connect(FileOpenResult, &QAction::triggered, this,
            [this] { RunHandler(&TForm1::OpenResultClick); });
}

void TForm1::OpenResultClick() {
    const std::optional<std::string> path = Dialogs().ResultFileName(this);
    if (path) {
        OpenResult(*path);
    }
}

void TForm1::OpenResult(const std::string& path) {
    auto analysis = std::make_shared<FolderAnalysis>();
    std::size_t staleCount = 0;
    try {
        const WaitCursor wait;
        // Names are read below the result's own folder, shown below it too.
        const QFileInfo info(QString::fromLocal8Bit(path));
        const std::string absolute = info.absoluteFilePath().toLocal8Bit().toStdString();
        ResultClasses result = ReadResultFile(absolute);
        analysis->folder = info.absolutePath().toLocal8Bit().toStdString();
        for (const std::string& name : result.files) {
            analysis->files.push_back(ResultCopyPath(absolute, name));
        }
        analysis->stale = StaleCopies(result, analysis->files);
        analysis->classes = std::move(result.classes);
    } catch (const ResultFileError& error) {
        SetStatusText(error.what());
        Dialogs().ErrorBox(this, error.what());
        return;
    }
    for (const std::vector<bool>& copies : analysis->stale) {
        staleCount += static_cast<std::size_t>(std::count(copies.begin(), copies.end(), true));
    }
    // A folder run still going would replace what is shown now.
    if (Folder->Running()) {
        folderRunOvertaken_ = true;
        Folder->Cancel();
    }
    const std::size_t classCount = analysis->classes.size();
    const std::size_t fileCount = analysis->files.size();
    ShowFolderClasses(std::move(analysis));
    SetStatusText(std::to_string(classCount) + " clone classes in " + std::to_string(fileCount) +
                  " files, read from " + path +
                  (staleCount == 0
                       ? std::string()
                       : "; " + std::to_string(staleCount) + " copies changed since (stale)"));
}
