#include "cli/McpServer.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <utility>

#include "cli/CliError.h"
#include "cli/JsonRpc.h"
#include "core/Languages.h"
#include "engine/FileBytes.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

// The protocol revisions this server speaks, the newest first.
constexpr const char* kProtocolVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};

constexpr long long kDefaultMaxResults = 100;

// Arguments of a tool that its schema refuses: a protocol error.
class BadArguments : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::optional<std::string> StringArgument(const json& args, const char* key) {
    if (!args.contains(key))
        return std::nullopt;
    if (!args[key].is_string())
        throw BadArguments(std::string(key) + " is no string");
    return args[key].get<std::string>();
}

std::optional<long long> WholeArgument(const json& args, const char* key, long long least) {
    if (!args.contains(key))
        return std::nullopt;
    if (!args[key].is_number_integer() || args[key].get<long long>() < least)
        throw BadArguments(std::string(key) + " is no whole number of at least " +
                           std::to_string(least));
    return args[key].get<long long>();
}

std::size_t MaxResults(const json& args) {
    return static_cast<std::size_t>(
        WholeArgument(args, "max_results", 1).value_or(kDefaultMaxResults));
}

std::string NormalPath(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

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

json Schema(json properties, std::vector<std::string> required = {}) {
    json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty())
        schema["required"] = required;
    return schema;
}

json MaxResultsSchema() {
    return {{"type", "integer"},
            {"minimum", 1},
            {"description", "answer at most this many (default: 100)"}};
}

json ToolList() {
    json languages = json::array();
    for (const Language& language : BuiltInLanguages())
        languages.push_back(language.name);
    return json::array({
        {{"name", "list_clone_classes"},
         {"title", "Clone classes of the workspace"},
         {"description",
          "The duplicated blocks of the workspace: each class with its fingerprint, its length "
          "in executable lines and its copies (file, first and last line), largest first."},
         {"inputSchema",
          Schema({{"path",
                   {{"type", "string"},
                    {"description",
                     "only classes with a copy in this file or folder (relative "
                     "to the workspace)"}}},
                  {"min_lines",
                   {{"type", "integer"},
                    {"minimum", 1},
                    {"description", "only classes of at least this many executable lines"}}},
                  {"max_results", MaxResultsSchema()}})}},
        {{"name", "classes_at"},
         {"title", "Clone classes at a place"},
         {"description",
          "The clone classes with a copy in a file of the workspace, or with a copy that holds "
          "the given line of it."},
         {"inputSchema",
          Schema({{"file",
                   {{"type", "string"},
                    {"description", "a file of the workspace, relative to it or absolute"}}},
                  {"line", {{"type", "integer"}, {"minimum", 1}, {"description", "1-based line"}}},
                  {"max_results", MaxResultsSchema()}},
                 {"file"})}},
        {{"name", "find_snippet"},
         {"title", "Does this code exist already?"},
         {"description",
          "The places of the workspace whose lines equal the snippet's, comments and blank "
          "lines aside, under the comment rules a file of the given name or language gets."},
         {"inputSchema",
          Schema({{"text", {{"type", "string"}, {"description", "the code to look for"}}},
                  {"file_name",
                   {{"type", "string"},
                    {"description", "a file name whose language gives the rules (parser.py)"}}},
                  {"language",
                   {{"type", "string"},
                    {"enum", languages},
                    {"description", "the rules' set, as --lang names it, when no file_name"}}},
                  {"max_results", MaxResultsSchema()}},
                 {"text"})}},
    });
}

// The name the snippet is translated under: the file name given, else one
// that the language's first pattern matches; without either, a text file's.
std::string SnippetName(const json& args) {
    if (const auto name = StringArgument(args, "file_name")) {
        const std::string base = std::filesystem::path(*name).filename().string();
        if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
            throw BadArguments("file_name names no file");
        return base;
    }
    if (const auto language = StringArgument(args, "language")) {
        for (const Language& set : BuiltInLanguages()) {
            if (set.name != *language || set.patterns.empty())
                continue;
            const std::string& pattern = set.patterns.front();
            return pattern.starts_with("*.") ? "snippet" + pattern.substr(1) : pattern;
        }
        throw BadArguments("no language " + OneLine(*language) + " (see --list-langs)");
    }
    return "snippet.txt";
}

}  // namespace

WorkspaceSetup McpSetupOf(const Options& options, const std::string& programPath) {
    if (options.paths.size() > 1)
        throw CliError("--mcp serves one directory; " + std::to_string(options.paths.size()) +
                       " paths given");
    std::error_code ec;
    const std::string given = options.paths.empty() ? "." : options.paths.front();
    if (!std::filesystem::is_directory(given, ec))
        throw CliError("--mcp serves a directory; " + Quoted(given) + " is none");
    WorkspaceSetup setup;
    setup.root = NormalPath(std::filesystem::absolute(given, ec).string());
    setup.programPath = programPath;
    // The options of the analysis, as AnalyseWorkspace takes them.
    std::vector<std::string>& args = setup.extraArgs;
    auto add = [&](const std::string& name, const std::optional<std::string>& value) {
        args.push_back(name);
        if (value)
            args.push_back(*value);
    };
    if (options.threshold)
        add("--threshold", std::to_string(*options.threshold));
    if (options.minTokens)
        add("--min-tokens", std::to_string(*options.minTokens));
    if (options.jobs)
        add("--jobs", std::to_string(*options.jobs));
    if (options.settingsFile)
        add("--settings", options.settingsFile);
    if (options.lang)
        add("--lang", options.lang);
    for (const std::string& pattern : options.includes)
        add("--include", pattern);
    for (const std::string& pattern : options.excludes)
        add("--exclude", pattern);
    for (const auto& [set, name] : {std::pair{options.noSettings, "--no-settings"},
                                    {options.noGit, "--no-git"},
                                    {options.noIgnoreMarkers, "--no-ignore-markers"},
                                    {options.shape, "--shape"},
                                    {options.noConfig, "--no-config"}}) {
        if (set)
            add(name, std::nullopt);
    }
    return setup;
}

// --- Lines ---

void McpLineReader::Feed(std::string_view bytes) {
    buffer_.append(bytes);
}

std::optional<McpLine> McpLineReader::Next() {
    while (true) {
        const std::size_t end = buffer_.find('\n', std::max(scanned_, start_));
        if (end == std::string::npos) {
            scanned_ = buffer_.size();
            if (skipping_ || buffer_.size() - start_ > maxBytes_) {
                const bool first = !skipping_;
                buffer_.clear();
                start_ = scanned_ = 0;
                skipping_ = true;
                return first ? std::optional<McpLine>(McpLine{{}, true}) : std::nullopt;
            }
            // The lines handed out go; the start of the next one stays.
            buffer_.erase(0, start_);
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
        if (end - begin > maxBytes_)
            return McpLine{{}, true};
        McpLine line{buffer_.substr(begin, end - begin), false};
        if (line.text.ends_with('\r'))
            line.text.pop_back();
        return line;
    }
}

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
    : setup_(std::move(setup)), version_(std::move(version)), log_(std::move(log)) {}

std::optional<std::string> McpServer::Handle(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return std::nullopt;
    const json message = json::parse(line, nullptr, false);
    if (message.is_discarded())
        return ErrorResponse(nullptr, kParseError, "the message is no valid JSON");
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
        return Response(id, {{"tools", ToolList()}});
    if (method == "tools/call") {
        try {
            return Response(id, CallTool(params));
        } catch (const BadArguments& e) {
            return ErrorResponse(id, kInvalidParams, OneLine(e.what()));
        }
    }
    return ErrorResponse(id, kMethodNotFound, "no method " + OneLine(method));
}

json McpServer::Initialize(const json& params) const {
    std::string version = kProtocolVersions[0];
    if (params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
        const std::string asked = params["protocolVersion"].get<std::string>();
        if (std::find(std::begin(kProtocolVersions), std::end(kProtocolVersions), asked) !=
            std::end(kProtocolVersions))
            version = asked;
    }
    log_("workspace " + OneLine(setup_.root));
    return {{"protocolVersion", version},
            {"capabilities", {{"tools", json::object()}}},
            {"serverInfo", {{"name", "twinscope"}, {"version", version_}}},
            {"instructions",
             "Duplicated code of the workspace " + setup_.root +
                 ". find_snippet tells whether code exists already; list_clone_classes and "
                 "classes_at show the copies."}};
}

json McpServer::CallTool(const json& params) {
    if (!params.contains("name") || !params["name"].is_string())
        throw BadArguments("tools/call needs the tool's name");
    const std::string name = params["name"].get<std::string>();
    const json args = params.value("arguments", json::object());
    if (!args.is_object())
        throw BadArguments("arguments is no object");
    try {
        if (name == "list_clone_classes")
            return ToolResult(ListCloneClasses(args));
        if (name == "classes_at")
            return ToolResult(ClassesAt(args));
        if (name == "find_snippet")
            return ToolResult(FindSnippet(args));
    } catch (const CliError& e) {
        // The analysis failed as the CLI would: the tool's failure, told to the agent.
        return ToolResult(OneLine(e.what()), true);
    }
    throw BadArguments("no tool " + OneLine(name));
}

void McpServer::Analyse(const ContentOverlay& overlay, const std::vector<std::string>& extraFiles,
                        const std::function<void(AnalysisResult&)>& use) {
    // The same warnings come with every analysis: each set is logged once.
    std::vector<std::string> warnings;
    try {
        AnalyseWorkspaceWith(
            setup_, overlay,
            [&](const std::string& line) {
                constexpr std::string_view prefix = "twinscope-cli: ";
                warnings.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
            },
            extraFiles, use);
    } catch (...) {
        for (const auto& line : warnings)
            log_(line);
        throw;
    }
    if (warnings != warnings_) {
        for (const auto& line : warnings)
            log_(line);
        warnings_ = std::move(warnings);
    }
}

std::string McpServer::Relative(const std::string& path) const {
    const std::string& root = setup_.root;
    if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return path;
}

json McpServer::ClassJson(const CloneClassPlaces& c, const std::vector<std::string>& files) const {
    auto name = [&](int file) {
        return file >= 0 && static_cast<std::size_t>(file) < files.size()
                   ? Relative(files[static_cast<std::size_t>(file)])
                   : std::string();
    };
    json copies = json::array();
    for (const ClonePlace& p : c.copies) {
        json copy = {{"file", name(p.file)},
                     {"startLine", p.firstLine},
                     {"endLine", p.lastLine},
                     {"place", name(p.file) + ":" + std::to_string(p.firstLine) + "-" +
                                   std::to_string(p.lastLine)}};
        if (p.lastFile != p.file)
            copy["endFile"] = name(p.lastFile);
        copy["overlaps"] = p.overlaps;
        copies.push_back(std::move(copy));
    }
    return {{"fingerprint", FingerprintHex(c.fingerprint)},
            {"length", c.length},
            {"copies", std::move(copies)}};
}

namespace {

// The first max of the classes that pass keep, and how many pass.
json ClassesAnswer(const std::vector<CloneClassPlaces>& classes, std::size_t max,
                   const std::function<bool(const CloneClassPlaces&)>& keep,
                   const std::function<json(const CloneClassPlaces&)>& toJson) {
    json shown = json::array();
    std::size_t total = 0;
    for (const CloneClassPlaces& c : classes) {
        if (!keep(c))
            continue;
        if (++total <= max)
            shown.push_back(toJson(c));
    }
    return {{"total", total}, {"truncated", total > max}, {"classes", std::move(shown)}};
}

}  // namespace

json McpServer::ListCloneClasses(const json& args) {
    std::string path = StringArgument(args, "path").value_or("");
    if (!path.empty() && path.front() == '/')
        path = Relative(NormalPath(path));
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == ".")
        path.clear();
    const long long minLines = WholeArgument(args, "min_lines", 1).value_or(1);
    const std::size_t max = MaxResults(args);
    json answer;
    Analyse({}, {}, [&](AnalysisResult& result) {
        std::vector<bool> inPath(result.files.size());
        for (std::size_t i = 0; i < result.files.size(); ++i) {
            const std::string name = Relative(result.files[i]);
            inPath[i] =
                path.empty() || name == path ||
                (name.size() > path.size() && name.starts_with(path) && name[path.size()] == '/');
        }
        answer = ClassesAnswer(
            result.classes, max,
            [&](const CloneClassPlaces& c) {
                return c.length >= minLines &&
                       std::any_of(c.copies.begin(), c.copies.end(), [&](const ClonePlace& p) {
                           return p.file >= 0 && static_cast<std::size_t>(p.file) < inPath.size() &&
                                  inPath[static_cast<std::size_t>(p.file)];
                       });
            },
            [&](const CloneClassPlaces& c) { return ClassJson(c, result.files); });
    });
    return answer;
}

json McpServer::ClassesAt(const json& args) {
    const std::optional<std::string> file = StringArgument(args, "file");
    if (!file || file->empty())
        throw BadArguments("file names no file");
    const std::optional<long long> line = WholeArgument(args, "line", 1);
    const std::size_t max = MaxResults(args);
    const std::string path = NormalPath(file->front() == '/' ? *file : setup_.root + "/" + *file);
    json answer;
    Analyse({}, {}, [&](AnalysisResult& result) {
        const auto found = std::find(result.files.begin(), result.files.end(), path);
        if (found == result.files.end())
            throw CliError(Quoted(*file) + " is no file of the workspace's analysis");
        const auto self = static_cast<int>(found - result.files.begin());
        auto holds = [&](const ClonePlace& p) {
            if (p.file != self)
                return false;
            const long long last = p.lastFile == p.file ? p.lastLine : LLONG_MAX;
            return !line || (p.firstLine <= *line && *line <= last);
        };
        answer = ClassesAnswer(
            result.classes, max,
            [&](const CloneClassPlaces& c) {
                return std::any_of(c.copies.begin(), c.copies.end(), holds);
            },
            [&](const CloneClassPlaces& c) { return ClassJson(c, result.files); });
    });
    return answer;
}

json McpServer::FindSnippet(const json& args) {
    const std::optional<std::string> text = StringArgument(args, "text");
    if (!text)
        throw BadArguments("text is missing");
    const std::string name = SnippetName(args);
    const std::size_t max = MaxResults(args);
    // The snippet goes into the analysis as one more file, after the folder's,
    // so that it is translated as a file of its name there would be.
    const std::string snippetPath = setup_.root + "/.twinscope-snippet/" + name;
    const ContentOverlay overlay{{snippetPath, *text}};
    json answer;
    Analyse(overlay, {snippetPath}, [&](AnalysisResult& result) {
        const auto found = std::find(result.files.begin(), result.files.end(), snippetPath);
        const int snippet =
            found == result.files.end() ? -1 : static_cast<int>(found - result.files.begin());
        const DupDetector* detector = result.detector.get();
        std::vector<int> pattern;
        std::vector<int> classes;  // of the folder's entries, in order
        std::vector<RowOrigin> origins;
        if (detector && detector->LineClass && snippet >= 0) {
            const std::vector<int>& lineClass = *detector->LineClass;
            const std::size_t entries = std::min(lineClass.size(), result.tranRows.size());
            for (std::size_t k = 0; k < entries; ++k) {
                const auto row = static_cast<std::size_t>(result.tranRows[k]);
                const RowOrigin origin = row < result.rows.size() ? result.rows[row] : RowOrigin{};
                if (origin.file == snippet) {
                    if (origin.fileLine > 0)
                        pattern.push_back(lineClass[k]);
                } else {
                    classes.push_back(lineClass[k]);
                    origins.push_back(origin);
                }
            }
        }
        if (pattern.empty())
            throw CliError("the snippet has no executable lines under the rules of " +
                           Quoted(name));
        json places = json::array();
        std::size_t total = 0;
        const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
        for (auto at = classes.begin();;) {
            at = std::search(at, classes.end(), searcher);
            if (at == classes.end())
                break;
            const auto first = static_cast<std::size_t>(at - classes.begin());
            const std::size_t last = first + pattern.size() - 1;
            ++at;
            // A run across a file's end, or through a header, is no place.
            bool oneFile = true;
            for (std::size_t k = first; k <= last && oneFile; ++k)
                oneFile = origins[k].file == origins[first].file && origins[k].fileLine > 0;
            if (!oneFile || origins[first].file < 0 ||
                static_cast<std::size_t>(origins[first].file) >= result.files.size())
                continue;
            if (++total > max)
                continue;
            const std::string file =
                Relative(result.files[static_cast<std::size_t>(origins[first].file)]);
            places.push_back({{"file", file},
                              {"startLine", origins[first].fileLine},
                              {"endLine", origins[last].fileLine},
                              {"place", file + ":" + std::to_string(origins[first].fileLine) + "-" +
                                            std::to_string(origins[last].fileLine)}});
        }
        answer = {{"rulesOf", name},
                  {"lines", pattern.size()},
                  {"total", total},
                  {"truncated", total > max},
                  {"places", std::move(places)}};
    });
    return answer;
}

int RunMcpServer(int inFd, int outFd, const WorkspaceSetup& setup, const std::string& version) {
    auto log = [](const std::string& line) {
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
        return !out || WriteAllBytes(outFd, *out + "\n") == 0;
    };
    std::string chunk(64 * 1024, '\0');
    while (true) {
        const std::string_view bytes = ReadSomeBytes(inFd, chunk);
        if (bytes.empty())
            break;
        reader.Feed(bytes);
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
