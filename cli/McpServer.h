// twinscope-cli --mcp: a Model Context Protocol server over standard input
// and output, for coding agents. Messages are JSON-RPC 2.0, one JSON text a
// line; the tools are McpTools'. A tool's failure (the analysis refused the
// folder) is a result marked isError, arguments its schema refuses an error.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspFraming.h"
#include "cli/McpTools.h"

namespace twinscope::cli {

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

    McpTools tools_;
    std::string version_;
    std::function<void(const std::string&)> log_;
    bool initialized_ = false;
};

// Reads lines from inFd and writes the responses to outFd until the end of
// the input; returns the exit status.
int RunMcpServer(int inFd, int outFd, const WorkspaceSetup& setup, const std::string& version);

}  // namespace twinscope::cli
