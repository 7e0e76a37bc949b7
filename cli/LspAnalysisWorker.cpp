/*
 * Runs workspace analyses on one background thread and passes their results to the message loop
 * through slots guarded by mutex_. Start fills job_; Serve takes it, lets Analyse run it and
 * stores the outcome, which Take or Wait then empties. Progress steps travel the same way through
 * progress_ while the run goes on. The finished_ callback tells the loop that something can be
 * fetched, and changed_ wakes both Serve and Wait. Stopping is cooperative: Cancel and the
 * destructor raise flags that the running analysis asks about.
 */
#include "cli/LspAnalysisWorker.h"

#include <chrono>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "cli/CliError.h"
#include "core/MessageText.h"

namespace twinscope::cli {

LspAnalysisWorker::LspAnalysisWorker(std::function<void()> finished)
    : finished_(std::move(finished)),
      thread_([this](std::stop_token stop) { Serve(std::move(stop)); }) {}

// One stop request covers both states of the thread: an idle Serve wakes from its wait on the
// token, and a busy Analyse sees it through request.cancelled.
LspAnalysisWorker::~LspAnalysisWorker() {
    thread_.request_stop();  // which cancels the analysis in hand too
    thread_.join();
}

void LspAnalysisWorker::BeforeEachRun(std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    beforeRun_ = std::move(hook);
}

void LspAnalysisWorker::Start(AnalysisJob job) {
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
        // An outcome or progress step left from an earlier job must go, or Wait would return at
        // once with the wrong result.
        outcome_.reset();
        progress_.clear();
    }
    changed_.notify_all();
}

std::optional<AnalysisOutcome> LspAnalysisWorker::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcome_, std::nullopt);
}

AnalysisOutcome LspAnalysisWorker::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return outcome_.has_value(); });
    return *std::exchange(outcome_, std::nullopt);
}

std::vector<AnalysisProgress> LspAnalysisWorker::TakeProgress() {
    const std::lock_guard lock(mutex_);
    return std::exchange(progress_, {});
}

void LspAnalysisWorker::Cancel() {
    cancelled_ = true;
}

void LspAnalysisWorker::Serve(std::stop_token stop) {
    while (true) {
        AnalysisJob job;
        std::function<void()> hook;
        {
            std::unique_lock lock(mutex_);
            // The wait returns the predicate's value, so a job already given when the stop comes
            // is still taken; its analysis then finds the stop at its first question.
            if (!changed_.wait(lock, stop, [&] { return job_.has_value(); }))
                return;
            // Emptying job_ under the lock marks the job as begun; otherwise the next turn of the
            // loop would run it again.
            job = *std::exchange(job_, std::nullopt);
            // The hook is copied so that it runs without the lock and BeforeEachRun can replace it
            // meanwhile.
            hook = beforeRun_;
        }
        if (hook) {
            hook();
            if (stop.stop_requested())
                return;
        }
        AnalysisOutcome outcome = Analyse(job, stop);
        {
            const std::lock_guard lock(mutex_);
            outcome_ = std::move(outcome);
        }
        changed_.notify_all();
        if (finished_)
            finished_();
    }
}

AnalysisOutcome LspAnalysisWorker::Analyse(const AnalysisJob& job, const std::stop_token& stop) {
    AnalysisOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    int told = 0;  // the percentage last told (the begin of the progress tells 0)
    auto tell = [this](std::string message, int percentage) {
        {
            const std::lock_guard lock(mutex_);
            progress_.push_back({std::move(message), percentage});
        }
        // Called with the mutex released, because the callback may go straight to TakeProgress or
        // Take, which lock it themselves.
        if (finished_)
            finished_();
    };
    auto hooks = [&](AnalysisRequest& request) {
        // The stop token is captured by value, so the question does not lean on the caller's
        // reference.
        request.cancelled = [this, stop] { return cancelled_ || stop.stop_requested(); };
        if (!job.progress)
            return;
        request.progress = [&](int file, int count) {
            // The long long factor keeps the product from overflowing an int. Of 2160 files, the
            // 21st still gives 0 and the 22nd gives 2200 / 2160 = 1, the first step worth telling.
            const int percentage = count > 0 ? static_cast<int>(100LL * file / count) : 0;
            if (percentage <= told)
                return;
            told = percentage;
            tell(std::to_string(file) + " of " + std::to_string(count) + " files", percentage);
        };
        // After the files are read, translating and grouping take most of a
        // run whose files the system holds in memory.
        request.phase = [&, files = request.files.size()](AnalysisPhase phase) {
            // The file count was captured when the hooks ran, after AnalyseWorkspaceWith had added
            // the extra files, so it includes them.
            if (phase == AnalysisPhase::Translate)
                tell("translating " + std::to_string(files) + " files", told);
            else if (phase == AnalysisPhase::Match)
                tell("grouping the copies", told);
        };
    };
    // Nothing may leave the thread: every failure becomes the outcome's.
    try {
        WorkspaceClones clones;
        AnalyseWorkspaceWith(
            job.setup, job.overlay,
            [&](const std::string& line) {
                constexpr std::string_view prefix = "twinscope-cli: ";
                outcome.warnings.push_back(line.starts_with(prefix) ? line.substr(prefix.size())
                                                                    : line);
            },
            job.extraFiles,
            [&](AnalysisResult& result) {
                clones = WorkspaceClones{std::move(result.files), std::move(result.classes)};
            },
            &index_, hooks);
        // Set only once the whole call has returned, so a failure leaves clones empty, while the
        // warnings gathered before it are kept.
        outcome.clones = std::move(clones);
    } catch (const std::bad_alloc&) {
        // The index outlives each run, so it is emptied here for the next one to start without it;
        // other failures leave it as it stands.
        index_.Clear();
        outcome.error = "out of memory while analysing";
    } catch (const std::exception& e) {
        outcome.error = OneLine(e.what());
    }
    outcome.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
    return outcome;
}

}  // namespace twinscope::cli
