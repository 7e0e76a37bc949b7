// A folder run: every source file below a folder, analysed together as the
// command line analyses a folder by default (each file's own comment rules,
// ignore markers, the token floor), giving the clone classes with their
// places. The analysis runs on a worker thread; the window stays responsive.
#pragma once

#include <QObject>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "core/Clones.h"

namespace twinscope {

// The files of folder that the table of languages knows by name, named
// folder + "/" + the path below it, in byte order of those names; files
// that look binary are left out, a symbolic link to a folder is not
// followed, and a file reached under several names is taken under the first.
// Raises std::runtime_error for a folder that cannot be read.
std::vector<std::string> FolderSourceFiles(const std::string& folder);

struct FolderAnalysis {
    std::string folder;
    std::vector<std::string> files;  // as FolderSourceFiles names them
    std::vector<CloneClassPlaces> classes;
    bool shape = false;  // lines were classed by their shapes: copies may be renamed
};

// Runs the whole analysis of folder here, in the caller's thread. Raises
// std::runtime_error with a one-line message for a folder without source
// files, a file that cannot be read and any other stop of the analysis.
// With shape, renamed copies are found too.
FolderAnalysis AnalyseFolder(const std::string& folder, bool shape = false);

// One folder run at a time on its own thread. Finished or Failed arrive in
// the thread of this object.
class FolderRun : public QObject {
    Q_OBJECT

public:
    explicit FolderRun(QObject* parent = nullptr);
    // Waits for a run still going: the analysis has no way to stop early.
    ~FolderRun() override;

    // False (and nothing starts) while a run is going.
    bool Start(const std::string& folder);
    bool Running() const { return thread_ != nullptr; }

signals:
    void Finished(std::shared_ptr<const twinscope::FolderAnalysis> analysis);
    void Failed(QString message);

private:
    QThread* thread_ = nullptr;
};

}  // namespace twinscope
