// A folder run: every source file below a folder, analysed together as the
// command line analyses a folder by default (each file's own comment rules,
// ignore markers, the token floor), giving the clone classes with their
// places. The analysis runs on a worker thread; the window stays responsive.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clones.h"

namespace twinscope {

// Raised by AnalyseFolder when control.cancelled said so.
struct FolderRunCancelled {};

struct FolderFiles {
    std::vector<std::string> files;
    // What the walk remarked on the way, one line each, then how many links
    // out of the folder and special files it left out ("1 special file skipped").
    std::vector<std::string> notes;
};

// The files of folder that the command line reads for it by default
// (WalkFiles: through git in a work tree, the table of languages, no binary
// files, each file once), named folder + "/" + the path below it, with the
// notes the command line prints (git failed, so ignored files are read too).
// Raises std::runtime_error for a folder that cannot be read, and
// FolderRunCancelled once cancelled (asked all through the walk) says so.
FolderFiles FolderSourceFiles(const std::string& folder,
                              const std::function<bool()>& cancelled = {});

struct FolderAnalysis {
    std::string folder;
    // As FolderSourceFiles names them, the request's own, or where the
    // names of a result file lie.
    std::vector<std::string> files;
    std::vector<CloneClassPlaces> classes;
    // Per class and copy: the file no longer holds the copy as it was (a
    // result read from a file); empty: every copy is as found.
    std::vector<std::vector<bool>> stale;
    bool Stale(std::size_t cloneClass, std::size_t copy) const {
        return cloneClass < stale.size() && copy < stale[cloneClass].size() &&
               stale[cloneClass][copy];
    }
    bool shape = false;  // lines were classed by their shapes: copies may be renamed
    // What the walk of the folder remarked (FolderFiles::notes).
    std::vector<std::string> notes;
    // Per class: its copies' code (ReadCopiesCode), for the classes filter;
    // empty when the run read none.
    std::vector<QString> code;
};

// What a folder run reads and how it compares.
struct FolderRequest {
    std::string folder;              // every source file below it (FolderSourceFiles) ...
    std::vector<std::string> files;  // ... or, with folder empty, these files
    int threshold = 5;               // lines a copy needs at least
    bool shape = false;              // renamed copies count as copies
};

// How far a run is and whether to give it up, asked on the thread that runs it.
struct FolderRunControl {
    // done of total steps: one per file read, then one per analysis phase;
    // total 0 while the files are still being looked for.
    std::function<void(int done, int total)> step;
    std::function<bool()> cancelled;
};

// Runs the whole analysis of folder here, in the caller's thread. Raises
// std::runtime_error with a one-line message for a folder without source
// files, a file that cannot be read and any other stop of the analysis.
// The copies' code is read last, for the filter.
FolderAnalysis AnalyseFolder(const std::string& folder);
FolderAnalysis AnalyseFolder(const FolderRequest& request, const FolderRunControl& control = {});

// One folder run at a time on its own thread. Finished, Failed or Cancelled
// arrive in the thread of this object.
class FolderRun : public QObject {
    Q_OBJECT

public:
    explicit FolderRun(QObject* parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~FolderRun() override;

    // False (and nothing starts) while a run is going.
    bool Start(const std::string& folder);
    bool Start(const FolderRequest& request);
    // Any other work that ends in classes to show (a result file read), on
    // the same terms: it raises FolderRunCancelled once control says so.
    using Job = std::function<FolderAnalysis(const FolderRunControl& control)>;
    bool StartJob(Job job);
    bool Running() const { return thread_ != nullptr; }
    // Asks the run going to stop at its next step; it then ends with
    // Cancelled instead of Finished or Failed.
    void Cancel();
    bool CancelRequested() const { return cancel_.load(); }

    // Tests: runs on the worker at every step, before Progress is sent (a
    // hook that waits for CancelRequested holds the run at that step).
    std::function<void(int done)> workerStepHook;

signals:
    // Steps done of total, in order; the last one of a run that ends well
    // is total of total. Only the latest step is sent when they come fast.
    void Progress(int done, int total);
    void Finished(std::shared_ptr<const twinscope::FolderAnalysis> analysis);
    void Failed(QString message);
    void Cancelled();

private:
    void PostProgress(int done, int total);

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};  // read by the worker
    // The latest step (done in the low half, total in the high half) and
    // whether a delivery of it is on its way.
    std::atomic<std::uint64_t> latestStep_{0};
    std::atomic<bool> stepPending_{false};
};

}  // namespace twinscope
