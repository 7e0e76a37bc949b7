#include "cli/LanguageServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <utility>

#include "cli/CliError.h"
#include "cli/JsonRpc.h"
#include "cli/LspCopies.h"
#include "cli/LspFraming.h"
#include "core/Languages.h"
#include "engine/FileBytes.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

constexpr int kSyncIncremental = 2;  // TextDocumentSyncKind.Incremental
constexpr int kMessageInfo = 3;      // MessageType.Info

// The one work-done progress of the server: its first analysis.
constexpr const char* kProgressToken = "twinscope-first-analysis";

// The options a client may set, in initializationOptions and settings.
constexpr const char* kOptionKeys[] = {"threshold", "minTokens", "shape", "lang",
                                       "include",   "exclude",   "jobs"};

// A client's options as command-line arguments; a value of the wrong type
// is refused like a bad argument. from names the options in messages.
std::vector<std::string> ArgsOf(const json& options, const std::string& from) {
    std::vector<std::string> args;
    if (!options.is_object())
        return args;
    auto number = [&](const char* key, const char* option) {
        if (!options.contains(key))
            return;
        if (!options[key].is_number_integer())
            throw CliError(from + "." + key + " is no whole number");
        args.push_back(option);
        args.push_back(std::to_string(options[key].get<long long>()));
    };
    number("threshold", "--threshold");
    number("minTokens", "--min-tokens");
    number("jobs", "--jobs");
    if (options.contains("shape")) {
        if (!options["shape"].is_boolean())
            throw CliError(from + ".shape is no boolean");
        if (options["shape"].get<bool>())
            args.push_back("--shape");
    }
    if (options.contains("lang")) {
        if (!options["lang"].is_string())
            throw CliError(from + ".lang is no name of comment rules");
        args.push_back("--lang");
        args.push_back(options["lang"].get<std::string>());
    }
    // A pattern or a list of them, as often as the option may be given.
    auto patterns = [&](const char* key, const char* option) {
        if (!options.contains(key))
            return;
        const json& value = options[key];
        const json list = value.is_array() ? value : json::array({value});
        for (const json& pattern : list) {
            if (!pattern.is_string())
                throw CliError(from + "." + key + " is no pattern or list of patterns");
            args.push_back(option);
            args.push_back(pattern.get<std::string>());
        }
    };
    patterns("include", "--include");
    patterns("exclude", "--exclude");
    return args;
}

// Whether the capability at the end of keys is true.
bool Supports(const json& capabilities, std::initializer_list<const char*> keys) {
    const json* at = &capabilities;
    for (const char* key : keys) {
        if (!at->is_object() || !at->contains(key))
            return false;
        at = &(*at)[key];
    }
    return *at == true;
}

// A position's line: a whole number from 0 on.
long long LineOf(const json& position) {
    const json& line = position.at("line");
    if (!line.is_number_integer() || line.get<long long>() < 0)
        throw CliError("position.line is no line number");
    return line.get<long long>();
}

void CheckRange(const json& range) {
    for (const char* end : {"start", "end"}) {
        LineOf(range.at(end));
        const json& character = range[end].at("character");
        if (!character.is_number_integer() || character.get<long long>() < 0)
            throw CliError("position.character is no character number");
    }
}

}  // namespace

LanguageServer::LanguageServer(std::string programPath, std::function<void(const std::string&)> log)
    : programPath_(std::move(programPath)), log_(std::move(log)) {}

std::vector<std::string> LanguageServer::Handle(std::string_view body) {
    std::vector<std::string> out = Receive(body);
    Settle(out);
    return out;
}

std::vector<std::string> LanguageServer::TakeFinished() {
    std::vector<std::string> out;
    if (running_) {
        // The outcome first: the steps told before it are all there then.
        std::optional<AnalysisOutcome> outcome = worker_.Take();
        ReportProgress(out);
        if (outcome)
            Finish(std::move(*outcome), out);
    }
    return out;
}

void LanguageServer::Settle(std::vector<std::string>& out) {
    while (running_) {
        AnalysisOutcome outcome = worker_.Wait();
        ReportProgress(out);
        Finish(std::move(outcome), out);
    }
}

void LanguageServer::ReportProgress(std::vector<std::string>& out) {
    for (const AnalysisProgress& step : worker_.TakeProgress()) {
        if (!running_ || !running_->progress)
            continue;
        out.push_back(Notification(
            "$/progress",
            {{"token", kProgressToken},
             {"value",
              {{"kind", "report"}, {"message", step.message}, {"percentage", step.percentage}}}}));
    }
}

std::vector<std::string> LanguageServer::Receive(std::string_view body) {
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
        // A response to a request of ours, or no message at all.
        if (message.is_object() && message.contains("id") &&
            (message.contains("result") || message.contains("error"))) {
            TakeResponse(message);
            return;
        }
        out.push_back(ErrorResponse(nullptr, kInvalidRequest, "a message needs a method"));
        return;
    }
    const std::string method = message["method"].get<std::string>();
    const bool request = message.contains("id");
    const json id = request ? message["id"] : json();
    const json params = message.value("params", json::object());

    if (method == "exit") {
        // The analysis that runs is of no use now: it stops at its next question.
        exitStatus_ = shuttingDown_ ? 0 : 1;
        worker_.Cancel();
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
        // The analysis that runs, and the one due after it, end first: the
        // client sees the diagnostics of its last changes.
        Settle(out);
        shuttingDown_ = true;
        if (request)
            out.push_back(Response(id, nullptr));
        return;
    }
    if (!request) {
        if (method == "initialized")
            Initialized(out);
        else if (method.starts_with("textDocument/did"))
            DocumentChanged(method, params, out);
        else if (method == "workspace/didChangeConfiguration")
            ConfigurationChanged(params, out);
        else if (method == "workspace/didChangeWatchedFiles")
            WatchedFilesChanged(params, out);
        // Notifications the server does not know ($/cancelRequest, ...) are passed over.
        return;
    }
    if (method == "textDocument/hover") {
        const long long line = LineOf(params.at("position"));
        out.push_back(
            Response(id, HoverOf(clones_, PathOfDocument(params), line, workspace_.root)));
    } else if (method == "textDocument/codeAction") {
        const json& range = params.at("range");
        CheckRange(range);
        // The actions are quick fixes: a client that asks for other kinds only gets none.
        bool wanted = true;
        if (params.contains("context") && params["context"].is_object() &&
            params["context"].contains("only") && params["context"]["only"].is_array()) {
            wanted = false;
            for (const json& kind : params["context"]["only"])
                wanted = wanted || kind == "quickfix";
        }
        out.push_back(Response(
            id, wanted ? CopyActionsOf(clones_, PathOfDocument(params), LineOf(range["start"]),
                                       LineOf(range["end"]), workspace_.root)
                       : json::array()));
    } else if (method == "workspace/executeCommand") {
        json result = ExecuteCommand(params, out);
        out.push_back(Response(id, std::move(result)));
    } else {
        out.push_back(ErrorResponse(id, kMethodNotFound, "no method " + OneLine(method)));
    }
}

void LanguageServer::TakeResponse(const json& message) {
    const json& id = message["id"];
    const bool refused = message.contains("error");
    if (!progressCreate_.empty() && id == progressCreate_) {
        progressCreate_.clear();
        progressReady_ = progressReady_ && !refused;
    }
    if (refused) {
        const json& error = message["error"];
        log_("the client refused request " + OneLine(id.dump()) + ": " +
             OneLine(error.is_object() && error.contains("message") && error["message"].is_string()
                         ? error["message"].get<std::string>()
                         : error.dump()));
    }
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
    const json options = params.value("initializationOptions", json());
    workspace_.extraArgs = ArgsOf(options, "initializationOptions");
    if (options.is_object())
        options_ = options;
    takenOptions_ = options_;
    takenArgs_ = workspace_.extraArgs;
    workspace_.root = NormalPath(*root);
    workspace_.programPath = programPath_;
    const json capabilities = params.value("capabilities", json::object());
    encoding_ = ChoosePositionEncoding(capabilities);
    clientProgress_ = Supports(capabilities, {"window", "workDoneProgress"});
    clientShowDocument_ = Supports(capabilities, {"window", "showDocument", "support"});
    clientWatchRegistration_ =
        Supports(capabilities, {"workspace", "didChangeWatchedFiles", "dynamicRegistration"});
    initialized_ = true;
    log_("workspace " + OneLine(workspace_.root));
    return {
        {"capabilities",
         {{"positionEncoding", PositionEncodingName(encoding_)},
          {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}, {"save", true}}},
          {"hoverProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"executeCommandProvider", {{"commands", {kShowCopyCommand}}}}}},
        {"serverInfo", {{"name", "twinscope"}}}};
}

void LanguageServer::Initialized(std::vector<std::string>& out) {
    if (greeted_)
        return;
    greeted_ = true;
    // The client reads the request before any progress of ours: its answer
    // need not be waited for (an editor opens its first document at once),
    // only a refusal ends the progress.
    if (clientProgress_) {
        progressCreate_ =
            SendRequest(out, "window/workDoneProgress/create", {{"token", kProgressToken}});
        progressReady_ = true;
    }
    // Files changed outside the editor: a client that registers no watcher
    // of its own accord is asked to.
    if (clientWatchRegistration_) {
        SendRequest(out, "client/registerCapability",
                    {{"registrations",
                      {{{"id", "twinscope-watched-files"},
                        {"method", "workspace/didChangeWatchedFiles"},
                        {"registerOptions", {{"watchers", {{{"globPattern", "**/*"}}}}}}}}}});
    }
}

std::string LanguageServer::SendRequest(std::vector<std::string>& out, const std::string& method,
                                        json params) {
    const std::string id = "twinscope-" + std::to_string(nextRequest_++);
    out.push_back(Request(id, method, std::move(params)));
    return id;
}

std::string LanguageServer::PathOfDocument(const json& params) const {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto open = documents_.find(uri);
    if (open != documents_.end())
        return open->second.path;
    const auto path = PathOfUri(uri);
    return path ? NormalPath(*path) : std::string();
}

void LanguageServer::DocumentChanged(const std::string& method, const json& params,
                                     std::vector<std::string>& out) {
    const json& document = params.at("textDocument");
    const std::string uri = document.at("uri").get<std::string>();
    std::optional<long long> version;
    if (document.contains("version") && document["version"].is_number_integer())
        version = document["version"].get<long long>();
    if (method == "textDocument/didOpen") {
        const auto path = PathOfUri(uri);
        if (!path) {
            log_("not a file:// document, passed over: " + OneLine(uri));
            return;
        }
        documents_[uri] = {NormalPath(*path), document.at("text").get<std::string>(), version};
    } else if (method == "textDocument/didChange") {
        const auto open = documents_.find(uri);
        if (open == documents_.end())
            return;
        std::string notes;
        try {
            ApplyContentChanges(open->second.text, params.at("contentChanges"), encoding_, notes);
        } catch (const std::exception& e) {
            // The editor's text and ours now differ until the next full change.
            log_("change of " + OneLine(uri) +
                 " refused, the document stays as it was: " + OneLine(e.what()));
            return;
        }
        if (!notes.empty())
            log_("change of " + OneLine(uri) + ": " + OneLine(notes));
        if (version && open->second.version && *version <= *open->second.version) {
            log_("change of " + OneLine(uri) + " to version " + std::to_string(*version) +
                 " after version " + std::to_string(*open->second.version));
        }
        open->second.version = version;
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
    Analyse(out, uri);
}

void LanguageServer::ConfigurationChanged(const json& params, std::vector<std::string>& out) {
    // The settings may come as they are or under the server's name.
    json settings = params.value("settings", json());
    if (settings.is_object() && settings.contains("twinscope") && settings["twinscope"].is_object())
        settings = json(settings["twinscope"]);
    if (!settings.is_object())
        return;
    // Each option given replaces the one before; null takes it back.
    json options = options_;
    bool changed = false;
    for (const char* key : kOptionKeys) {
        if (!settings.contains(key))
            continue;
        changed = true;
        if (settings[key].is_null())
            options.erase(key);
        else
            options[key] = settings[key];
    }
    if (!changed)
        return;
    // Taken once an analysis succeeds with them (Finish).
    workspace_.extraArgs = ArgsOf(options, "settings");
    options_ = std::move(options);
    Analyse(out, "");
}

void LanguageServer::WatchedFilesChanged(const json& params, std::vector<std::string>& out) {
    const json& changes = params.at("changes");
    if (!changes.is_array())
        throw CliError("changes is no array");
    bool outsideEditor = false;
    for (const json& change : changes) {
        const std::string uri = change.at("uri").get<std::string>();
        const json& type = change.at("type");
        if (!type.is_number_integer() || type.get<long long>() < 1 || type.get<long long>() > 3)
            throw CliError("changes[].type is no FileChangeType");
        const auto path = PathOfUri(uri);
        if (!path)
            continue;
        const std::string normal = NormalPath(*path);
        const bool inside = Relative(normal, workspace_.root) != normal;
        const bool open = std::any_of(documents_.begin(), documents_.end(),
                                      [&](const auto& d) { return d.second.path == normal; });
        outsideEditor =
            outsideEditor || (inside && !open && normal.find("/.git/") == std::string::npos);
    }
    // An open document stands for its file whatever the disk holds.
    if (outsideEditor)
        Analyse(out, "");
}

json LanguageServer::ExecuteCommand(const json& params, std::vector<std::string>& out) {
    const std::string command = params.at("command").get<std::string>();
    if (command != kShowCopyCommand)
        throw CliError("no command " + command);
    const json& arguments = params.at("arguments");
    if (!arguments.is_array() || arguments.empty())
        throw CliError(command + " takes a location");
    const json& location = arguments[0];
    const std::string uri = location.at("uri").get<std::string>();
    const json& range = location.at("range");
    CheckRange(range);
    const auto path = PathOfUri(uri);
    if (!path)
        throw CliError("not a file:// URI: " + uri);
    const std::string normal = NormalPath(*path);
    const std::string relative = Relative(normal, workspace_.root);
    if (relative == normal)
        throw CliError("outside the workspace: " + uri);
    if (clientShowDocument_) {
        SendRequest(out, "window/showDocument",
                    {{"uri", uri}, {"takeFocus", true}, {"selection", range}});
    } else {
        // A client that cannot be asked to open a document is told where to look.
        out.push_back(Notification(
            "window/showMessage",
            {{"type", kMessageInfo},
             {"message", "The other copy: " + relative + ":" +
                             std::to_string(range["start"]["line"].get<long long>() + 1)}}));
    }
    return nullptr;
}

void LanguageServer::Analyse(std::vector<std::string>& out, const std::string& changedUri) {
    if (!changedUri.empty())
        changed_.insert(changedUri);
    // A burst of changes costs at most two analyses: the one that runs and
    // one after it for all that came meanwhile.
    if (running_)
        due_ = true;
    else
        StartAnalysis(out);
}

void LanguageServer::StartAnalysis(std::vector<std::string>& out) {
    AnalysisJob job;
    job.setup = workspace_;
    Running run{{}, std::exchange(changed_, {}), false, options_, workspace_.extraArgs};
    for (const auto& [uri, document] : documents_) {
        job.overlay[document.path] = document.text;
        run.documents[uri] = {document.path, document.version};
        // A new file, or one deleted while open, is analysed from its text
        // when its place and name are such as the walk lists: inside the
        // folder, of a known language (the folder's patterns are not asked).
        std::error_code ec;
        if (Relative(document.path, workspace_.root) != document.path &&
            LanguageForFile(document.path) != nullptr &&
            !std::filesystem::exists(document.path, ec) && !ec)
            job.extraFiles.push_back(document.path);
    }
    // The first analysis reads every file: the client shows how far it is.
    const bool progress = !analysedOnce_ && progressReady_;
    analysedOnce_ = true;
    if (progress) {
        out.push_back(Notification("$/progress", {{"token", kProgressToken},
                                                  {"value",
                                                   {{"kind", "begin"},
                                                    {"title", "Twinscope"},
                                                    {"message", "analysing the workspace"},
                                                    {"percentage", 0}}}}));
    }
    job.progress = progress;
    run.progress = progress;
    running_ = std::move(run);
    due_ = false;
    worker_.Start(std::move(job));
}

void LanguageServer::Finish(AnalysisOutcome outcome, std::vector<std::string>& out) {
    const Running run = std::move(*running_);
    running_.reset();
    auto endProgress = [&](const std::string& message) {
        if (run.progress)
            out.push_back(Notification(
                "$/progress",
                {{"token", kProgressToken}, {"value", {{"kind", "end"}, {"message", message}}}}));
    };
    // The same warnings come with every analysis: each set is logged once.
    if (!outcome.clones || outcome.warnings != warnings_) {
        for (const auto& line : outcome.warnings)
            log_(line);
    }
    if (!outcome.clones) {
        // The diagnostics shown stay as they were: "not analysed" is no "no duplicates".
        log_(outcome.error);
        endProgress("not analysed");
        changed_.insert(run.changed.begin(), run.changed.end());
        if (run.args != takenArgs_) {
            log_("the new settings are not taken");
            // Unless newer ones came, which the analysis due tries.
            if (workspace_.extraArgs == run.args) {
                workspace_.extraArgs = takenArgs_;
                options_ = takenOptions_;
            }
        }
    } else {
        warnings_ = std::move(outcome.warnings);
        takenArgs_ = run.args;
        takenOptions_ = run.options;
        const WorkspaceClones& clones = *outcome.clones;
        log_("analysed " + std::to_string(clones.files.size()) + " files in " +
             std::to_string(outcome.milliseconds) + " ms");
        endProgress(std::to_string(clones.files.size()) +
                    (clones.files.size() == 1 ? " file, " : " files, ") +
                    std::to_string(clones.classes.size()) +
                    (clones.classes.size() == 1 ? " duplicated block" : " duplicated blocks"));
        // The documents as the analysis saw them, with those versions; one
        // closed since then was cleared as it closed.
        for (const auto& [uri, document] : run.documents) {
            if (!documents_.contains(uri))
                continue;
            json diagnostics = DiagnosticsOf(clones, document.path, workspace_.root);
            const auto last = published_.find(uri);
            if (!run.changed.contains(uri) && last != published_.end() &&
                last->second == diagnostics)
                continue;
            json params = {{"uri", uri}, {"diagnostics", diagnostics}};
            if (document.version)
                params["version"] = *document.version;
            out.push_back(Notification("textDocument/publishDiagnostics", std::move(params)));
            published_[uri] = std::move(diagnostics);
        }
        clones_ = std::move(*outcome.clones);
    }
    if (due_ && !Exited())
        StartAnalysis(out);
}

namespace {

// The pipe through which the worker wakes the loop from its wait for input.
class WakePipe {
public:
    WakePipe() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw CliError("no pipe for the language server: " + OneLine(std::strerror(errno)));
    }
    ~WakePipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    int ReadEnd() const { return fds_[0]; }
    // A full pipe has a wake-up in it already.
    void Wake() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fds_[1], &byte, 1);
    }
    void Drain() const {
        char bytes[64];
        while (read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace

int RunLanguageServer(int inFd, int outFd, const std::string& programPath) {
    auto log = [](const std::string& line) {
        WriteAllBytes(STDERR_FILENO, "twinscope-cli: lsp: " + line + "\n");
    };
    // A client that goes away ends the server through a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    const WakePipe wake;  // outlives the server, whose worker writes to it
    LanguageServer server(programPath, log);
    server.WakeThrough([&wake] { wake.Wake(); });
    // Only this thread writes, a whole message at a time.
    auto send = [&](const std::vector<std::string>& bodies) {
        for (const std::string& body : bodies) {
            if (WriteAllBytes(outFd, FrameOf(body)) != 0)
                return false;
        }
        return true;
    };
    FrameReader reader;
    std::string chunk(64 * 1024, '\0');
    while (!server.Exited()) {
        pollfd fds[2] = {{inFd, POLLIN, 0}, {wake.ReadEnd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            log("poll: " + OneLine(std::strerror(errno)));
            return 1;
        }
        if (fds[1].revents != 0) {
            wake.Drain();
            if (!send(server.TakeFinished()))
                return 1;
        }
        if (fds[0].revents == 0)
            continue;
        // Readable, closed or failed: a read tells which.
        const std::string_view bytes = ReadSomeBytes(inFd, chunk);
        if (bytes.empty())
            break;
        reader.Feed(bytes);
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
            if (!send(server.Receive(frame->body)))
                return 1;
        }
    }
    return server.ExitStatus();
}

}  // namespace twinscope::cli
