// twinscope-cli --lsp: a language server over standard input and output
// that reports every copy of a duplicated block in an open document as a
// diagnostic, with a hover that lists the places of a class and code actions
// that show the other copies. Each change re-analyses the workspace folder,
// reading and translating again only the files that changed (WorkspaceIndex).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspDocuments.h"
#include "cli/LspWorkspace.h"

namespace twinscope::cli {

class LanguageServer {
public:
    // programPath: the CLI's own; log: one line for standard error.
    LanguageServer(std::string programPath, std::function<void(const std::string&)> log);

    // One message body in, the bodies to send back out, in order.
    std::vector<std::string> Handle(std::string_view body);
    // Set: the bodies gathered so far go out through send before an
    // analysis starts, so that its progress shows while it runs.
    void SendEarlyThrough(std::function<void(const std::string&)> send) {
        sendEarly_ = std::move(send);
    }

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
    // false when the analysis failed (and the diagnostics shown stay).
    bool Publish(std::vector<std::string>& out, const std::string& changedUri);

    std::string programPath_;
    std::function<void(const std::string&)> log_;
    bool initialized_ = false;
    bool shuttingDown_ = false;
    std::optional<int> exitStatus_;
    WorkspaceSetup workspace_;
    nlohmann::json options_ = nlohmann::json::object();  // the client's, as extraArgs holds them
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
    std::function<void(const std::string&)> sendEarly_;
    WorkspaceClones clones_;                     // of the last analysis that succeeded
    std::map<std::string, Document> documents_;  // open, by URI
    std::map<std::string, nlohmann::json> published_;
    std::vector<std::string> warnings_;  // of the last analysis
    // The files as the last analysis left them; diagnostics show places only.
    WorkspaceIndex index_{WorkspaceIndex::Detail::PlacesAndRenamings};
};

// Reads framed messages from inFd and writes the answers to outFd until exit
// or the end of the input; returns the exit status.
int RunLanguageServer(int inFd, int outFd, const std::string& programPath);

}  // namespace twinscope::cli
