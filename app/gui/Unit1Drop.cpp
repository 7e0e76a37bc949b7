// Ways into a folder run besides File > Open Folder: a folder or files
// dropped on the window, and a folder or files named on the command line
// (beside the T= and F= parameters, which keep their meaning).

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/gui/FolderRun.h"
#include "app/gui/Unit1.h"
#include "core/Settings.h"

using namespace twinscope;

namespace {

// One folder alone, or files only; nullopt (with why) for anything else.
std::optional<FolderRequest> RunOfPaths(const std::vector<std::string>& paths, std::string& why) {
    namespace fs = std::filesystem;
    FolderRequest request;
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            if (paths.size() > 1) {
                why = "\"" + path + "\" is a folder among other paths; give one folder or files";
                return std::nullopt;
            }
            request.folder = path;
        } else if (fs::is_regular_file(status)) {
            request.files.push_back(fs::absolute(path, error).lexically_normal().string());
        } else {
            why = "\"" + path + "\" is no file or folder";
            return std::nullopt;
        }
    }
    if (request.folder.empty() && request.files.empty()) {
        why = "no file or folder given";
        return std::nullopt;
    }
    return request;
}

// The local paths of a drag; empty when any of it is not a local file.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    }
    return paths;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) {
        return;
    }
    event->acceptProposedAction();
    std::string why;
    const std::optional<FolderRequest> request = RunOfPaths(paths, why);
    if (!request) {
        SetStatusText("Nothing dropped was analysed: " + why);
    } else if (!StartFolderRun(*request)) {
        SetStatusText("A folder run is going; drop again once it has ended");
    }
}

void TForm1::TakeCommandLinePaths(const std::vector<std::string>& parameters) {
    std::vector<std::string> paths;
    for (const std::string& parameter : parameters) {
        if (!IsThresholdOrFileParameter(parameter)) {
            paths.push_back(parameter);
        }
    }
    if (paths.empty()) {
        return;
    }
    std::string why;
    if (RunOfPaths(paths, why)) {
        startupPaths_ = std::move(paths);
        return;
    }
    const std::string message =
        "twinscope: " + why + " (parameters are T=n, F=file, a folder or files)";
    std::cerr << message << '\n';
    SetStatusText(message);
}

void TForm1::StartupFolderRun() {
    if (startupPaths_.empty()) {
        return;
    }
    std::string why;
    const std::optional<FolderRequest> request = RunOfPaths(startupPaths_, why);
    startupPaths_.clear();
    if (request) {
        StartFolderRun(*request);
    } else {
        SetStatusText("twinscope: " + why);  // gone since start-up
    }
}
