// The language server's analyses, one at a time on a thread of their own,
// so that the message loop goes on answering while the workspace is read.
// The loop hands over a job (a snapshot of what to analyse) and takes its
// progress steps as they come and its outcome later, or cancels it; the
// index lives on the worker's thread only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "cli/LspWorkspace.h"
#include "core/WorkspaceIndex.h"

namespace twinscope::cli {

struct AnalysisJob {
    WorkspaceSetup setup;
    ContentOverlay overlay;               // the open documents' texts, by path
    std::vector<std::string> extraFiles;  // open documents that no file on disk holds
    bool progress = false;                // its files' progress is told (TakeProgress)
};

// A step of a run as it goes: each time the percentage of the files read
// grows ("120 of 2160 files"), then each later phase (the percentage stays).
struct AnalysisProgress {
    std::string message;
    int percentage = 0;
};

struct AnalysisOutcome {
    std::optional<WorkspaceClones> clones;  // nullopt: the analysis failed
    std::string error;                      // why it failed, one line
    std::vector<std::string> warnings;      // of the run, one line each
    long long milliseconds = 0;
};

class LspAnalysisWorker {
public:
    // finished is called on the worker's thread once an outcome or a
    // progress step can be taken.
    explicit LspAnalysisWorker(std::function<void()> finished);
    // Cancels the analysis in hand (one held by the test hook is dropped
    // once released), waits for it to give up and ends the thread.
    ~LspAnalysisWorker();
    LspAnalysisWorker(const LspAnalysisWorker&) = delete;
    LspAnalysisWorker& operator=(const LspAnalysisWorker&) = delete;

    // Only while no job is in hand (the outcome of the last one taken).
    void Start(AnalysisJob job);
    // The outcome of the job in hand once it is there (Take), or when it
    // comes (Wait: a job must be in hand).
    std::optional<AnalysisOutcome> Take();
    AnalysisOutcome Wait();
    // The progress steps of the job in hand since the last call, in order.
    std::vector<AnalysisProgress> TakeProgress();
    // The analysis in hand, and every later one, stops at its next question
    // (between files and steps) with an error outcome.
    void Cancel();

    // For tests: called on the worker's thread before each analysis.
    void BeforeEachRun(std::function<void()> hook);

private:
    void Serve(std::stop_token stop);
    AnalysisOutcome Analyse(const AnalysisJob& job, const std::stop_token& stop);

    std::function<void()> finished_;
    std::function<void()> beforeRun_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<AnalysisJob> job_;          // given, not yet begun
    std::optional<AnalysisOutcome> outcome_;  // done, not yet taken
    std::vector<AnalysisProgress> progress_;  // told, not yet taken
    std::atomic<bool> cancelled_{false};
    // The worker's alone: diagnostics show places only.
    WorkspaceIndex index_{WorkspaceIndex::Detail::PlacesAndRenamings};
    std::jthread thread_;  // last: it starts once the rest is made and joins before it goes
};

}  // namespace twinscope::cli
