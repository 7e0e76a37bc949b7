// twinscope-cli --lsp: a language server over standard input and output
// that reports every copy of a duplicated block in an open document as a
// diagnostic, with a hover that lists the places of a class and code actions
// that show the other copies. Each change re-analyses the workspace folder,
// reading and translating again only the files that changed (WorkspaceIndex),
// on a worker thread while the messages go on being answered: changes that
// come during an analysis are taken together by the next one.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspAnalysisWorker.h"
#include "cli/LspDocuments.h"
#include "cli/LspWorkspace.h"

namespace twinscope::cli {

class LanguageServer {
public:
    // programPath: the CLI's own; log: one line for standard error.
    LanguageServer(std::string programPath, std::function<void(const std::string&)> log);

    // One message body in, the bodies to send back out now, in order; an
    // analysis it asks for runs on the worker, its messages come from
    // TakeFinished.
    std::vector<std::string> Receive(std::string_view body);
    // The progress steps of the analysis that runs, and the messages of one
    // that has finished (progress, diagnostics); it starts the next one when
    // changes came meanwhile.
    std::vector<std::string> TakeFinished();
    // Receive, then wait until no analysis runs or is due: as if it ran in
    // the loop (for tests, and a caller that wants one answer per message).
    std::vector<std::string> Handle(std::string_view body);
    // Called on the worker's thread when an analysis finishes or tells a
    // step, so that the loop comes to TakeFinished; set before the first message.
    void WakeThrough(std::function<void()> wake) { wake_ = std::move(wake); }
    // For tests: called on the worker's thread before each analysis (it may
    // hold the analysis until the test lets it go, and count them).
    void BeforeEachAnalysis(std::function<void()> hook) { worker_.BeforeEachRun(std::move(hook)); }

    bool Exited() const { return exitStatus_.has_value(); }
    // 0 when shutdown came before exit (or the end of the input), else 1.
    int ExitStatus() const { return exitStatus_.value_or(shuttingDown_ ? 0 : 1); }

private:
    void Dispatch(const nlohmann::json& message, std::vector<std::string>& out);
    void TakeResponse(const nlohmann::json& message);
    nlohmann::json Initialize(const nlohmann::json& params);
    void Initialized(std::vector<std::string>& out);
    void DocumentChanged(const std::string& method, const nlohmann::json& params,
                         std::vector<std::string>& out);
    void ConfigurationChanged(const nlohmann::json& params, std::vector<std::string>& out);
    void WatchedFilesChanged(const nlohmann::json& params, std::vector<std::string>& out);
    nlohmann::json ExecuteCommand(const nlohmann::json& params, std::vector<std::string>& out);
    std::string PathOfDocument(const nlohmann::json& params) const;
    // A request of ours to the client; its id is returned.
    std::string SendRequest(std::vector<std::string>& out, const std::string& method,
                            nlohmann::json params);
    // An analysis for a change (of changedUri, "" for none in particular):
    // started now, or after the one that runs.
    void Analyse(std::vector<std::string>& out, const std::string& changedUri);
    void StartAnalysis(std::vector<std::string>& out);
    void Finish(AnalysisOutcome outcome, std::vector<std::string>& out);
    // The progress steps the worker has told since the last call.
    void ReportProgress(std::vector<std::string>& out);
    // Until no analysis runs or is due.
    void Settle(std::vector<std::string>& out);

    std::string programPath_;
    std::function<void(const std::string&)> log_;
    bool initialized_ = false;
    bool shuttingDown_ = false;
    std::optional<int> exitStatus_;
    WorkspaceSetup workspace_;
    nlohmann::json options_ = nlohmann::json::object();  // the client's, as extraArgs holds them
    // The last that an analysis took; settings it refuses give way to them.
    nlohmann::json takenOptions_ = nlohmann::json::object();
    std::vector<std::string> takenArgs_;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    // What the client said it can do.
    bool clientProgress_ = false;
    bool clientShowDocument_ = false;
    bool clientWatchRegistration_ = false;
    long long nextRequest_ = 1;
    std::string progressCreate_;  // the id of window/workDoneProgress/create, till answered
    bool progressReady_ = false;  // asked for, and not refused
    bool analysedOnce_ = false;
    bool greeted_ = false;  // initialized came
    std::function<void()> wake_;
    // Hover and code actions answer from the last analysis that finished,
    // also while the next one runs.
    WorkspaceClones clones_;
    std::map<std::string, Document> documents_;  // open, by URI
    std::map<std::string, nlohmann::json> published_;
    std::vector<std::string> warnings_;  // of the last analysis
    // What the analysis that runs saw, for its outcome.
    struct Running {
        struct Seen {
            std::string path;
            std::optional<long long> version;
        };
        std::map<std::string, Seen> documents;  // by URI
        std::set<std::string> changed;          // URIs published even if unchanged
        bool progress = false;                  // it ends the first analysis's progress
        nlohmann::json options;
        std::vector<std::string> args;
    };
    std::optional<Running> running_;
    std::set<std::string> changed_;  // since the analysis that runs began
    bool due_ = false;               // a change came since then
    LspAnalysisWorker worker_{[this] {
        if (wake_)
            wake_();
    }};  // last: its thread ends before the rest goes
};

// Reads framed messages from inFd and writes the answers to outFd until exit
// or the end of the input; returns the exit status.
int RunLanguageServer(int inFd, int outFd, const std::string& programPath);

}  // namespace twinscope::cli
