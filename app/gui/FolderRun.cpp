/*
 * Finds the source files of a folder, or takes a given list, has them analysed for clone classes
 * and collects the code of the copies. AnalyseFolder does this synchronously and reports failure
 * by exception. FolderRun runs it on a worker thread and turns the outcome into one of the signals
 * Finished, Failed or Cancelled, sent from its own thread. The two threads share the cancel flag,
 * which the job polls, and a packed progress step; the result itself is handed over only once the
 * worker has finished.
 */
#include "app/gui/FolderRun.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/gui/CopiesCode.h"
#include "core/Analysis.h"
#include "core/FileWalk.h"
#include "core/RuleChoice.h"
#include "core/WalkSkips.h"
#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

// The command line's defaults for a folder.
constexpr int kThreshold = 5;
constexpr int kMinTokens = 50;
constexpr int kMaxGap = 2;  // gapped copies, as twinscope-cli joins them by default
// The analysis phases a run reports after its files (AnalysisPhase).
constexpr int kPhases = 3;

// The deepest folder that holds every one of files ("" for none).
std::string CommonFolder(const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    // Unset means that no file has been seen yet, which differs from an empty path: once two files
    // share nothing, a later one must not start the search afresh.
    std::optional<fs::path> common;
    for (const std::string& name : files) {
        const fs::path folder = fs::path(name).parent_path();
        if (!common) {
            common = folder;
            continue;
        }
        fs::path shared;
        // Whole path components are compared, not characters: folders /a/bc and /a/bd share /a,
        // not /a/b.
        for (auto a = common->begin(), b = folder.begin();
             a != common->end() && b != folder.end() && *a == *b; ++a, ++b) {
            shared /= *a;
        }
        common = shared;
    }
    return common ? common->generic_string() : std::string();
}

std::string CannotRead(const std::string& folder, const std::error_code& error) {
    return "cannot read the folder \"" + folder + "\": " + error.message();
}

std::string StopMessage(const AnalysisResult& result, const std::string& folder) {
    const AnalysisStop& stop = result.stop;
    if (!stop.message.empty()) {
        return stop.message;
    }
    // The stop's file index is used only in the case that concerns one line; the other texts name
    // the folder.
    switch (stop.reason) {
        case StopReason::TooFewLines:
            return "\"" + folder + "\": fewer than two non-blank lines, nothing to compare";
        case StopReason::NumberBeyond32Bits:
            return "\"" + result.files[static_cast<std::size_t>(stop.file)] + "\" line " +
                   std::to_string(stop.fileLine) + ": the line number does not fit in 32 bits";
        default:
            return "\"" + folder + "\": the analysis stopped before its clone classes";
    }
}

}  // namespace

FolderFiles FolderSourceFiles(const std::string& folder, const std::function<bool()>& cancelled) {
    namespace fs = std::filesystem;
    std::string base = folder;
    // Trailing slashes go, but the root "/" keeps its one.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::error_code error;
    if (!fs::is_directory(base, error)) {
        // When the check itself set no error, not_a_directory supplies the reason for the message.
        throw std::runtime_error(
            CannotRead(folder, error ? error : std::make_error_code(std::errc::not_a_directory)));
    }
    // The command line's walk of a folder with its defaults.
    WalkRequest request;
    request.paths = {base};
    request.cancelled = cancelled;
    WalkResult walk = WalkFiles(request);
    if (walk.cancelled) {
        throw FolderRunCancelled{};
    }
    FolderFiles found;
    // Notes are collected before the error is looked at, so they are also returned when the walk
    // found no source files.
    for (const WalkIssue& note : walk.notes) {
        found.notes.push_back(note.message);
    }
    // Files that are there but not read, counted as the command line's summary does.
    for (const auto& [kind, skipped] : {std::pair{WalkSkip::LinkOutside, &walk.linksOutside},
                                        std::pair{WalkSkip::Special, &walk.specialSkipped}}) {
        if (!skipped->empty()) {
            found.notes.push_back(SkippedCountText(kind, skipped->size()));
        }
    }
    if (!walk.error) {
        found.files = std::move(walk.files);
        return found;
    }
    switch (walk.error->kind) {
        case WalkIssue::Kind::NoMatchingFiles:
        case WalkIssue::Kind::NoInputFiles:
            return found;  // no source files: the caller says so
        default:
            throw std::runtime_error(walk.error->message);
    }
}

FolderAnalysis AnalyseFolder(const std::string& folder) {
    FolderRequest request;
    request.folder = folder;
    return AnalyseFolder(request);
}

FolderAnalysis AnalyseFolder(const FolderRequest& run, const FolderRunControl& control) {
    const auto stopIfCancelled = [&control] {
        if (control.cancelled && control.cancelled()) {
            throw FolderRunCancelled{};
        }
    };
    const auto step = [&control](int done, int total) {
        if (control.step) {
            control.step(done, total);
        }
    };
    FolderAnalysis analysis;
    analysis.shape = run.shape;
    // A total of 0 says that the number of steps is not known yet, as the files are still to be
    // found.
    step(0, 0);
    if (run.folder.empty()) {
        analysis.files = run.files;
        analysis.folder = CommonFolder(run.files);
        if (analysis.files.empty()) {
            throw std::runtime_error("no files to analyse");
        }
    } else {
        analysis.folder = run.folder;
        FolderFiles found = FolderSourceFiles(run.folder, control.cancelled);
        analysis.files = std::move(found.files);
        analysis.notes = std::move(found.notes);
        if (analysis.files.empty()) {
            throw std::runtime_error("\"" + run.folder + "\" holds no source files");
        }
    }
    // A given list of files involves no walk, so this is the first place where its run asks about
    // a cancel.
    stopIfCancelled();
    // Error texts name the first file when there is no folder; the checks above ensure that there
    // is one.
    const std::string& subject = run.folder.empty() ? analysis.files.front() : run.folder;
    // One step per file, then one per phase; the last step is the end.
    const int fileCount = static_cast<int>(analysis.files.size());
    const int total = fileCount + kPhases;
    AnalysisRequest request = ClassesRequest(analysis.files);
    request.threshold = run.threshold;
    request.ignoreMarkers = true;
    request.minTokens = kMinTokens;
    request.maxGap = kMaxGap;
    request.shape = run.shape;
    request.jobs = HardwareJobs();
    // The callback's own total is dropped because it leaves out the phases: 40 files make 43 steps
    // in all.
    request.progress = [&step, total](int index, int) { step(index, total); };
    request.phase = [&step, fileCount, total](AnalysisPhase phase) {
        step(fileCount + static_cast<int>(phase), total);
    };
    request.cancelled = control.cancelled;
    AnalysisResult result = Analyse(request);
    // Tested ahead of the other stops, so that a cancel does not end up as an error message.
    if (result.stop.reason == StopReason::Cancelled) {
        throw FolderRunCancelled{};
    }
    // Files without executable lines are a valid outcome, not a failure.
    if (result.stop.reason != StopReason::None &&
        result.stop.reason != StopReason::NoExecutableLines) {
        throw std::runtime_error(StopMessage(result, subject));
    }
    analysis.classes = std::move(result.classes);
    // Needs files and classes in place, and can itself raise FolderRunCancelled.
    analysis.code = ReadCopiesCode(analysis, control.cancelled);
    step(total, total);
    return analysis;
}

FolderRun::FolderRun(QObject* parent) : QObject(parent) {}

// The worker's callbacks use this object, so it must have ended before the members go. The thread
// is deleted here because the finished handler, which would otherwise do it, no longer gets to
// run.
FolderRun::~FolderRun() {
    if (thread_ != nullptr) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool FolderRun::Start(const std::string& folder) {
    FolderRequest request;
    request.folder = folder;
    return Start(request);
}

// Only asks: the job stops when it next polls the flag, and Cancelled follows once the thread has
// finished.
void FolderRun::Cancel() {
    if (thread_ != nullptr) {
        cancel_ = true;
    }
}

void FolderRun::PostProgress(int done, int total) {
    // Both numbers travel in one word, so a reader cannot pair a new done with an old total: step
    // 3 of 10 is 10 in the upper half and 3 in the lower. The unsigned casts keep a negative done
    // from spilling into the total.
    latestStep_ = static_cast<std::uint64_t>(static_cast<std::uint32_t>(done)) |
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(total)) << 32);
    // The step is stored before the flag is tested. Many quick steps thus share one queued call
    // instead of flooding the event loop.
    if (stepPending_.exchange(true)) {
        return;  // the delivery on its way sends this step too
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the step is loaded: a step stored after the load then finds the flag
            // down and queues its own delivery. In the other order the last step could be lost.
            stepPending_ = false;
            const std::uint64_t latest = latestStep_.load();
            emit Progress(static_cast<int>(latest & 0xffffffffU), static_cast<int>(latest >> 32));
        },
        Qt::QueuedConnection);
}

bool FolderRun::Start(const FolderRequest& request) {
    return StartJob(
        [request](const FolderRunControl& control) { return AnalyseFolder(request, control); });
}

bool FolderRun::StartJob(Job job) {
    // A run counts as going on until its finished handler has reset thread_, so a second start is
    // refused until then.
    if (thread_ != nullptr) {
        return false;
    }
    cancel_ = false;
    // Written by the worker, read here once it has finished.
    auto analysis = std::make_shared<FolderAnalysis>();
    // Shared pointers keep the results alive for both the worker and the handler, whichever lets
    // go last.
    auto failure = std::make_shared<std::string>();
    auto cancelled = std::make_shared<bool>(false);
    FolderRunControl control;
    control.cancelled = [this] { return cancel_.load(); };
    // The hook is copied at the start, so changing it later does not affect a run under way.
    control.step = [this, hook = workerStepHook](int done, int total) {
        if (hook) {
            hook(done);
        }
        PostProgress(done, total);
    };
    thread_ = QThread::create([job = std::move(job), control, analysis, failure, cancelled] {
        // An exception that left the thread's function would end the program, so each kind is
        // turned into a stored outcome.
        try {
            *analysis = job(control);
        } catch (const FolderRunCancelled&) {
            *cancelled = true;
        } catch (const std::exception& error) {
            *failure = error.what();
            // An empty text would read as success in the handler.
            if (failure->empty()) {
                *failure = "the folder run failed";
            }
        } catch (...) {
            *failure = "the folder run failed";
        }
    });
    // Connected before the start, so a quick job's end is not missed. With this as context the
    // handler runs on this object's thread.
    connect(thread_, &QThread::finished, this, [this, analysis, failure, cancelled] {
        thread_->deleteLater();
        // Reset before the signals, so that a slot may start the next run at once.
        thread_ = nullptr;
        // A cancel that came once the work was done still wins.
        if (*cancelled || cancel_) {
            emit Cancelled();
        } else if (failure->empty()) {
            emit Finished(analysis);
        } else {
            emit Failed(QString::fromStdString(*failure));
        }
    });
    thread_->start();
    return true;
}

}  // namespace twinscope
