// twinscope-cli --mcp: a Model Context Protocol server over standard input
// and output, for coding agents. Messages are JSON-RPC 2.0, one JSON text a
// line. Its tools answer from an analysis of the workspace folder, run anew
// for every call as "twinscope-cli FOLDER" would run it (with the options
// given beside --mcp and the folder's .twinscope.toml):
//   list_clone_classes  the clone classes, as --format json gives them;
//   classes_at          the classes with a copy in a file (at a line);
//   find_snippet        the places whose lines equal a snippet's, under the
//                       translation a file of the snippet's name gets.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspFraming.h"
#include "cli/LspWorkspace.h"
#include "cli/Options.h"

namespace twinscope::cli {

// The workspace of --mcp: the one directory PATH (default: the current one),
// made absolute, and the analysis options given with it. Raises CliError for
// several paths or one that is no directory.
WorkspaceSetup McpSetupOf(const Options& options, const std::string& programPath);

// Cuts the bytes of a pipe into lines (LF or CR LF), in pieces of any size.
// A line longer than maxBytes is not held: it comes out once as tooLong and
// its bytes up to the next line feed are passed over.
struct McpLine {
    std::string text;
    bool tooLong = false;
};

class McpLineReader {
public:
    explicit McpLineReader(std::size_t maxBytes = kMaxBodyBytes) : maxBytes_(maxBytes) {}
    void Feed(std::string_view bytes);
    // The next whole line; nullopt while more bytes are needed.
    std::optional<McpLine> Next();
    // At the end of the input: the last line when it had no line feed.
    std::optional<McpLine> Rest();

private:
    std::string buffer_;
    std::size_t start_ = 0;    // of the next line in buffer_
    std::size_t scanned_ = 0;  // bytes of buffer_ known to hold no line feed
    std::size_t maxBytes_;
    bool skipping_ = false;  // inside a line too long to hold
};

class McpServer {
public:
    McpServer(WorkspaceSetup setup, std::string version,
              std::function<void(const std::string&)> log);

    // One line in; the response to send, if any.
    std::optional<std::string> Handle(std::string_view line);

private:
    std::optional<std::string> Dispatch(const nlohmann::json& message);
    nlohmann::json Initialize(const nlohmann::json& params) const;
    nlohmann::json CallTool(const nlohmann::json& params);
    nlohmann::json ListCloneClasses(const nlohmann::json& args);
    nlohmann::json ClassesAt(const nlohmann::json& args);
    nlohmann::json FindSnippet(const nlohmann::json& args);
    // The workspace's analysis with extra texts of the overlay as files
    // after the folder's; use sees the whole result.
    void Analyse(const ContentOverlay& overlay, const std::vector<std::string>& extraFiles,
                 const std::function<void(AnalysisResult&)>& use);
    std::string Relative(const std::string& path) const;
    nlohmann::json ClassJson(const CloneClassPlaces& c,
                             const std::vector<std::string>& files) const;

    WorkspaceSetup setup_;
    std::string version_;
    std::function<void(const std::string&)> log_;
    bool initialized_ = false;
    std::vector<std::string> warnings_;  // of the last analysis
};

// Reads lines from inFd and writes the responses to outFd until the end of
// the input; returns the exit status.
int RunMcpServer(int inFd, int outFd, const WorkspaceSetup& setup, const std::string& version);

}  // namespace twinscope::cli
