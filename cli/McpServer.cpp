/*
 * Answers JSON-RPC messages, one a line, and puts the workspace's clone tools behind them.
 * RunMcpServer reads chunks into McpLineReader, which cuts them into lines; a line goes through
 * Handle to Dispatch, and a tools/call on to CallTool and McpTools. The response is written before
 * the next line is taken, so requests are served one after another. initialized_ holds the one
 * state of the protocol: until initialize has come, ping is the only other request answered with a
 * result. Wrong arguments become a JSON-RPC error, a failed analysis a tool result marked isError.
 */
#include "cli/McpServer.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <new>
#include <utility>

#include "cli/CliError.h"
#include "cli/JsonRpc.h"
#include "engine/FileBytes.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

// The protocol revisions this server speaks, the newest first.
constexpr const char* kProtocolVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};

// A good answer goes out twice, as structuredContent and as the same JSON in a text block; an
// error carries the text alone. The text is made before structured is moved from. dump would throw
// on bytes that are no valid UTF-8, which a file name can hold, so they are replaced.
json ToolResult(json structured, bool isError = false) {
    const std::string text = structured.is_string()
                                 ? structured.get<std::string>()
                                 : structured.dump(-1, ' ', false, json::error_handler_t::replace);
    json result = {{"content", json::array({{{"type", "text"}, {"text", text}}})}};
    if (isError)
        result["isError"] = true;
    else
        result["structuredContent"] = std::move(structured);
    return result;
}

}  // namespace

// --- Lines ---

void McpLineReader::Feed(std::string_view bytes) {
    buffer_.append(bytes);
}

// Call it until it gives nullopt before feeding more: that last call drops the lines already
// handed out and applies the limit to the unfinished one.
std::optional<McpLine> McpLineReader::Next() {
    while (true) {
        // Starting at scanned_ keeps a long line that comes in many pieces from being searched
        // from its beginning each time. start_ is the larger of the two once lines beyond scanned_
        // have been handed out.
        const std::size_t end = buffer_.find('\n', std::max(scanned_, start_));
        if (end == std::string::npos) {
            scanned_ = buffer_.size();
            // The unfinished line has passed the limit, so its bytes are dropped. The first time
            // it is reported as tooLong; later pieces of the same line vanish without a second
            // report.
            if (skipping_ || buffer_.size() - start_ > maxBytes_) {
                const bool first = !skipping_;
                buffer_.clear();
                start_ = scanned_ = 0;
                skipping_ = true;
                return first ? std::optional<McpLine>(McpLine{{}, true}) : std::nullopt;
            }
            // The lines handed out go; the start of the next one stays.
            buffer_.erase(0, start_);
            // scanned_ is an offset into buffer_ and moves with the erase: with 100 bytes and
            // start_ at 90, ten bytes stay and scanned_ becomes 10.
            scanned_ -= start_;
            start_ = 0;
            return std::nullopt;
        }
        const std::size_t begin = start_;
        start_ = end + 1;
        if (skipping_) {
            skipping_ = false;  // the end of the line too long
            continue;
        }
        // A line can also arrive together with its line feed, so the limit is tested here too.
        // skipping_ stays false, as the line's end is already behind start_. A CR counts towards
        // the length.
        if (end - begin > maxBytes_)
            return McpLine{{}, true};
        McpLine line{buffer_.substr(begin, end - begin), false};
        if (line.text.ends_with('\r'))
            line.text.pop_back();
        return line;
    }
}

// Meant for after Next has given nullopt. A line being skipped gives nothing here, because it was
// reported when it passed the limit.
std::optional<McpLine> McpLineReader::Rest() {
    if (skipping_ || start_ >= buffer_.size())
        return std::nullopt;
    McpLine line{buffer_.substr(start_), false};
    buffer_.clear();
    start_ = scanned_ = 0;
    if (line.text.ends_with('\r'))
        line.text.pop_back();
    return line;
}

// --- Messages ---

McpServer::McpServer(WorkspaceSetup setup, std::string version,
                     std::function<void(const std::string&)> log)
    : tools_(std::move(setup), log), version_(std::move(version)), log_(std::move(log)) {}

std::optional<std::string> McpServer::Handle(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return std::nullopt;
    // With exceptions switched off, bad JSON comes back as a discarded value. No id can be read
    // from it, so the error carries null.
    const json message = json::parse(line, nullptr, false);
    if (message.is_discarded())
        return ErrorResponse(nullptr, kParseError, "the message is no valid JSON");
    // Settled before the try so that the handlers know whether a response is due: when a message
    // without an id fails, it is logged and nothing is sent.
    const bool request = message.is_object() && message.contains("id");
    try {
        return Dispatch(message);
    } catch (const std::bad_alloc&) {
        log_("out of memory while handling a message");
        if (request)
            return ErrorResponse(message["id"], kInternalError, "out of memory");
    } catch (const std::exception& e) {
        // A field of the wrong type, say: the request fails, the server goes on.
        log_(OneLine(e.what()));
        if (request)
            return ErrorResponse(message["id"], kInvalidParams, OneLine(e.what()));
    }
    return std::nullopt;
}

std::optional<std::string> McpServer::Dispatch(const json& message) {
    if (!message.is_object())
        return ErrorResponse(nullptr, kInvalidRequest,
                             message.is_array() ? "batches are not taken" : "no message");
    if (!message.contains("method") || !message["method"].is_string()) {
        // A response to a request of ours (we send none) is passed over.
        if (message.contains("id") && (message.contains("result") || message.contains("error")))
            return std::nullopt;
        return ErrorResponse(nullptr, kInvalidRequest, "a message needs a method");
    }
    const std::string method = message["method"].get<std::string>();
    if (!message.contains("id"))
        return std::nullopt;  // notifications: initialized, cancelled, ... ask for nothing
    const json& id = message["id"];
    // Null, fractions and objects are refused as ids, and the error then carries a null id.
    if (!id.is_string() && !id.is_number_integer())
        return ErrorResponse(nullptr, kInvalidRequest, "an id is a string or a whole number");
    const json params = message.value("params", json::object());
    if (!params.is_object())
        return ErrorResponse(id, kInvalidParams, "params is no object");

    if (method == "ping")
        return Response(id, json::object());
    if (method == "initialize") {
        if (initialized_)
            return ErrorResponse(id, kInvalidRequest, "initialize came already");
        initialized_ = true;
        return Response(id, Initialize(params));
    }
    if (!initialized_)
        return ErrorResponse(id, kServerNotInitialized, "initialize comes first");
    if (method == "tools/list")
        return Response(id, {{"tools", McpToolList()}});
    if (method == "tools/call") {
        // Caught here rather than in Handle, so that refused arguments are answered without a log
        // line.
        try {
            return Response(id, CallTool(params));
        } catch (const McpBadArguments& e) {
            return ErrorResponse(id, kInvalidParams, OneLine(e.what()));
        }
    }
    return ErrorResponse(id, kMethodNotFound, "no method " + OneLine(method));
}

// Agrees on a revision: a listed one the client asks for is echoed, so "2024-11-05" gets
// "2024-11-05"; an unlisted or missing one gets the newest.
json McpServer::Initialize(const json& params) const {
    std::string version = kProtocolVersions[0];
    if (params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
        const std::string asked = params["protocolVersion"].get<std::string>();
        if (std::find(std::begin(kProtocolVersions), std::end(kProtocolVersions), asked) !=
            std::end(kProtocolVersions))
            version = asked;
    }
    log_("workspace " + OneLine(tools_.Setup().root));
    return {{"protocolVersion", version},
            {"capabilities", {{"tools", json::object()}}},
            {"serverInfo", {{"name", "twinscope"}, {"version", version_}}},
            {"instructions",
             "Duplicated code of the workspace " + tools_.Setup().root +
                 ". find_snippet tells whether code exists already; list_clone_classes and "
                 "classes_at show the copies."}};
}

json McpServer::CallTool(const json& params) {
    if (!params.contains("name") || !params["name"].is_string())
        throw McpBadArguments("tools/call needs the tool's name");
    const std::string name = params["name"].get<std::string>();
    // A tool without required arguments may be called with none at all; they count as an empty
    // object.
    const json args = params.value("arguments", json::object());
    if (!args.is_object())
        throw McpBadArguments("arguments is no object");
    try {
        return ToolResult(tools_.Call(name, args));
    } catch (const CliError& e) {
        // The analysis failed as the CLI would: the tool's failure, told to the agent.
        return ToolResult(OneLine(e.what()), true);
    }
}

namespace {}  // namespace

int RunMcpServer(int inFd, int outFd, const WorkspaceSetup& setup, const std::string& version) {
    auto log = [](const std::string& line) {
        // Log lines go to standard error to keep them out of the responses on outFd.
        WriteAllBytes(STDERR_FILENO, "twinscope-cli: mcp: " + line + "\n");
    };
    // A client that goes away ends the server through a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    McpServer server(setup, version, log);
    McpLineReader reader;
    auto answer = [&](const McpLine& line) {
        std::optional<std::string> out;
        if (line.tooLong) {
            log("a message longer than " + std::to_string(kMaxBodyBytes) + " bytes, passed over");
            out = ErrorResponse(nullptr, kInvalidRequest, "the message is too long");
        } else {
            out = server.Handle(line.text);
        }
        // Having nothing to send counts as success; false means that a write failed, which ends
        // the server with status 1.
        return !out || WriteAllBytes(outFd, *out + "\n") == 0;
    };
    std::string chunk(64 * 1024, '\0');
    while (true) {
        const std::string_view bytes = ReadSomeBytes(inFd, chunk);
        if (bytes.empty())
            break;
        reader.Feed(bytes);
        // One chunk can hold several messages, so the reader is drained before the next read,
        // which may block until the client sends more.
        while (std::optional<McpLine> line = reader.Next()) {
            if (!answer(*line))
                return 1;
        }
    }
    if (std::optional<McpLine> last = reader.Rest(); last && !answer(*last))
        return 1;
    return 0;
}

}  // namespace twinscope::cli
