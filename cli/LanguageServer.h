// twinscope-cli --lsp: a language server over standard input and output
// that reports every copy of a duplicated block in an open document as a
// diagnostic. Each change re-analyses the workspace folder, reading and
// translating again only the files that changed (WorkspaceIndex).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspWorkspace.h"

namespace twinscope::cli {

class LanguageServer {
public:
    // programPath: the CLI's own; log: one line for standard error.
    LanguageServer(std::string programPath, std::function<void(const std::string&)> log);

    // One message body in, the bodies to send back out, in order.
    std::vector<std::string> Handle(std::string_view body);

    bool Exited() const { return exitStatus_.has_value(); }
    // 0 when shutdown came before exit (or the end of the input), else 1.
    int ExitStatus() const { return exitStatus_.value_or(shuttingDown_ ? 0 : 1); }

private:
    struct Document {
        std::string path;
        std::string text;
    };
    void Dispatch(const nlohmann::json& message, std::vector<std::string>& out);
    nlohmann::json Initialize(const nlohmann::json& params);
    void Publish(std::vector<std::string>& out, const std::string& changedUri);

    std::string programPath_;
    std::function<void(const std::string&)> log_;
    bool initialized_ = false;
    bool shuttingDown_ = false;
    std::optional<int> exitStatus_;
    WorkspaceSetup workspace_;
    std::map<std::string, Document> documents_;  // open, by URI
    std::map<std::string, nlohmann::json> published_;
    std::vector<std::string> warnings_;  // of the last analysis
    // The files as the last analysis left them; diagnostics show places only.
    WorkspaceIndex index_{WorkspaceIndex::Detail::Places};
};

// Reads framed messages from inFd and writes the answers to outFd until exit
// or the end of the input; returns the exit status.
int RunLanguageServer(int inFd, int outFd, const std::string& programPath);

}  // namespace twinscope::cli
