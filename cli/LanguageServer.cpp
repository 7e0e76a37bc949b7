#include "cli/LanguageServer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <new>
#include <utility>

#include "cli/CliError.h"
#include "cli/LspFraming.h"
#include "engine/FileBytes.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

constexpr int kSyncFull = 1;  // TextDocumentSyncKind.Full

std::string ErrorResponse(const json& id, int code, const std::string& message) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Response(const json& id, json result) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

std::string Notification(const std::string& method, json params) {
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

// A client's options as command-line arguments; a value of the wrong type
// is refused like a bad argument.
std::vector<std::string> ArgsOf(const json& options) {
    std::vector<std::string> args;
    if (!options.is_object())
        return args;
    auto number = [&](const char* key, const char* option) {
        if (!options.contains(key))
            return;
        if (!options[key].is_number_integer())
            throw CliError(std::string("initializationOptions.") + key + " is no whole number");
        args.push_back(option);
        args.push_back(std::to_string(options[key].get<long long>()));
    };
    number("threshold", "--threshold");
    number("minTokens", "--min-tokens");
    if (options.contains("shape")) {
        if (!options["shape"].is_boolean())
            throw CliError("initializationOptions.shape is no boolean");
        if (options["shape"].get<bool>())
            args.push_back("--shape");
    }
    return args;
}

std::string NormalPath(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

}  // namespace

LanguageServer::LanguageServer(std::string programPath, std::function<void(const std::string&)> log)
    : programPath_(std::move(programPath)), log_(std::move(log)) {}

std::vector<std::string> LanguageServer::Handle(std::string_view body) {
    std::vector<std::string> out;
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        out.push_back(ErrorResponse(nullptr, kParseError, "the message is no valid JSON"));
        return out;
    }
    try {
        Dispatch(message, out);
    } catch (const std::bad_alloc&) {
        log_("out of memory while handling a message");
        if (message.is_object() && message.contains("id"))
            out.push_back(ErrorResponse(message["id"], kRequestFailed, "out of memory"));
    } catch (const std::exception& e) {
        // A field of the wrong type, say: the request fails, the server goes on.
        log_(OneLine(e.what()));
        if (message.is_object() && message.contains("id") && message.contains("method"))
            out.push_back(ErrorResponse(message["id"], kInvalidParams, OneLine(e.what())));
    }
    return out;
}

void LanguageServer::Dispatch(const json& message, std::vector<std::string>& out) {
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A response to a request of ours (we send none) or no message at all.
        if (!(message.is_object() && message.contains("id") &&
              (message.contains("result") || message.contains("error"))))
            out.push_back(ErrorResponse(nullptr, kInvalidRequest, "a message needs a method"));
        return;
    }
    const std::string method = message["method"].get<std::string>();
    const bool request = message.contains("id");
    const json id = request ? message["id"] : json();
    const json params = message.value("params", json::object());

    if (method == "exit") {
        exitStatus_ = shuttingDown_ ? 0 : 1;
        return;
    }
    if (!initialized_ && method != "initialize") {
        if (request)
            out.push_back(ErrorResponse(id, kServerNotInitialized, "initialize comes first"));
        return;
    }
    if (shuttingDown_) {
        if (request)
            out.push_back(ErrorResponse(id, kInvalidRequest, "the server is shutting down"));
        return;
    }
    if (method == "initialize") {
        if (!request)
            return;
        if (initialized_) {
            out.push_back(ErrorResponse(id, kInvalidRequest, "initialize came already"));
            return;
        }
        out.push_back(Response(id, Initialize(params)));
        return;
    }
    if (method == "shutdown") {
        shuttingDown_ = true;
        if (request)
            out.push_back(Response(id, nullptr));
        return;
    }
    if (method == "initialized")
        return;
    if (method.starts_with("textDocument/did") && !request) {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        if (method == "textDocument/didOpen") {
            const auto path = PathOfUri(uri);
            if (!path) {
                log_("not a file:// document, passed over: " + OneLine(uri));
                return;
            }
            documents_[uri] = {NormalPath(*path),
                               params.at("textDocument").at("text").get<std::string>()};
        } else if (method == "textDocument/didChange") {
            const auto open = documents_.find(uri);
            if (open == documents_.end())
                return;
            const json& changes = params.at("contentChanges");
            // Full sync: the last change holds the whole text.
            if (!changes.is_array() || changes.empty())
                return;
            open->second.text = changes.back().at("text").get<std::string>();
        } else if (method == "textDocument/didSave") {
            if (!documents_.contains(uri))
                return;
        } else if (method == "textDocument/didClose") {
            documents_.erase(uri);
            if (published_.erase(uri) > 0)
                out.push_back(Notification("textDocument/publishDiagnostics",
                                           {{"uri", uri}, {"diagnostics", json::array()}}));
        } else {
            return;
        }
        Publish(out, uri);
        return;
    }
    if (request)
        out.push_back(ErrorResponse(id, kMethodNotFound, "no method " + OneLine(method)));
    // Notifications the server does not know ($/cancelRequest, ...) are passed over.
}

json LanguageServer::Initialize(const json& params) {
    std::optional<std::string> root;
    if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
        !params["workspaceFolders"].empty()) {
        root = PathOfUri(params["workspaceFolders"][0].at("uri").get<std::string>());
    } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
        root = PathOfUri(params["rootUri"].get<std::string>());
    } else if (params.contains("rootPath") && params["rootPath"].is_string()) {
        root = params["rootPath"].get<std::string>();
    }
    if (!root) {
        std::error_code ec;
        root = std::filesystem::current_path(ec).string();
    }
    workspace_.root = NormalPath(*root);
    workspace_.programPath = programPath_;
    workspace_.extraArgs = ArgsOf(params.value("initializationOptions", json()));
    initialized_ = true;
    log_("workspace " + OneLine(workspace_.root));
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", kSyncFull}, {"save", true}}}}},
            {"serverInfo", {{"name", "twinscope"}}}};
}

void LanguageServer::Publish(std::vector<std::string>& out, const std::string& changedUri) {
    ContentOverlay overlay;
    for (const auto& [uri, document] : documents_)
        overlay[document.path] = document.text;
    WorkspaceClones clones;
    const auto started = std::chrono::steady_clock::now();
    // The same warnings come with every analysis: each set is logged once.
    std::vector<std::string> warnings;
    try {
        clones = AnalyseWorkspace(workspace_, overlay, index_, [&](const std::string& line) {
            constexpr std::string_view prefix = "twinscope-cli: ";
            warnings.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
        });
        if (warnings != warnings_) {
            for (const auto& line : warnings)
                log_(line);
            warnings_ = std::move(warnings);
        }
    } catch (const CliError& e) {
        for (const auto& line : warnings)
            log_(line);
        // The diagnostics shown stay as they were: "not analysed" is no "no duplicates".
        log_(OneLine(e.what()));
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    log_("analysed " + std::to_string(clones.files.size()) + " files in " + std::to_string(ms) +
         " ms");
    for (const auto& [uri, document] : documents_) {
        json diagnostics = DiagnosticsOf(clones, document.path, workspace_.root);
        const auto last = published_.find(uri);
        if (uri != changedUri && last != published_.end() && last->second == diagnostics)
            continue;
        out.push_back(Notification("textDocument/publishDiagnostics",
                                   {{"uri", uri}, {"diagnostics", diagnostics}}));
        published_[uri] = std::move(diagnostics);
    }
}

int RunLanguageServer(int inFd, int outFd, const std::string& programPath) {
    auto log = [](const std::string& line) {
        WriteAllBytes(STDERR_FILENO, "twinscope-cli: lsp: " + line + "\n");
    };
    // A client that goes away ends the server through a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    LanguageServer server(programPath, log);
    FrameReader reader;
    std::string chunk(64 * 1024, '\0');
    while (!server.Exited()) {
        const ssize_t n = ::read(inFd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        while (!server.Exited()) {
            std::optional<Frame> frame = reader.Next();
            if (!frame)
                break;
            if (!frame->error.empty()) {
                log(frame->error);
                if (!frame->skipped)
                    return 1;  // the stream cannot be followed any further
                continue;
            }
            for (const std::string& body : server.Handle(frame->body)) {
                if (WriteAllBytes(outFd, FrameOf(body)) != 0)
                    return 1;
            }
        }
    }
    return server.ExitStatus();
}

}  // namespace twinscope::cli
