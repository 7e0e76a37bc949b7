/*
 * Carries out the three tools an agent can call: listing clone classes, finding those at a place,
 * and looking up a snippet. Call picks the method by name; each checks its arguments first, then
 * runs the analysis through Analyse and builds its JSON answer inside the callback, because the
 * result is valid only there. The calls share index_, which spares unchanged files repeated work,
 * and warnings_, the warnings last logged. McpBadArguments reports a call that was wrong in
 * itself, CliError an analysis that could not give an answer. McpSetupOf turns the command line
 * into the setup that these runs use.
 */
#include "cli/McpTools.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <utility>

#include "cli/CliError.h"
#include "core/Languages.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

constexpr long long kDefaultMaxResults = 100;

// A missing key gives nullopt, while a key with a value of another type, null included, is
// refused.
std::optional<std::string> StringArgument(const json& args, const char* key) {
    if (!args.contains(key))
        return std::nullopt;
    if (!args[key].is_string())
        throw McpBadArguments(std::string(key) + " is no string");
    return args[key].get<std::string>();
}

// 7.0 is refused as well, since the JSON library reads it as a floating-point number. An unsigned
// value too large for long long turns negative in the conversion and so falls below a least of 1.
std::optional<long long> WholeArgument(const json& args, const char* key, long long least) {
    if (!args.contains(key))
        return std::nullopt;
    if (!args[key].is_number_integer() || args[key].get<long long>() < least)
        throw McpBadArguments(std::string(key) + " is no whole number of at least " +
                              std::to_string(least));
    return args[key].get<long long>();
}

// The cast to an unsigned type cannot meet a negative number, because WholeArgument refuses values
// below 1.
std::size_t MaxResults(const json& args) {
    return static_cast<std::size_t>(
        WholeArgument(args, "max_results", 1).value_or(kDefaultMaxResults));
}

// required is left out when nothing is required. The schema just tells the client what to send;
// the checks themselves are made by the argument functions when the tool is called.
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

}  // namespace

// The names here must match those Call compares, and the properties the keys that the tools read.
// The language names come from the same table that SnippetName searches, so the list offered and
// the list accepted agree.
json McpToolList() {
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

namespace {

// The name the snippet is translated under: the file name given, else one
// that the language's first pattern matches; without either, a text file's.
std::string SnippetName(const json& args) {
    if (const auto name = StringArgument(args, "file_name")) {
        // Keeps the last part alone, as the name is appended to a folder inside the root:
        // "src/parser.py" becomes "parser.py". "src/" has an empty last part and is refused, and
        // so are the dot names, which would lead to a folder.
        const std::string base = std::filesystem::path(*name).filename().string();
        if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
            throw McpBadArguments("file_name names no file");
        return base;
    }
    // Looked at only without a file_name, so a language given beside one is not even checked.
    if (const auto language = StringArgument(args, "language")) {
        for (const Language& set : BuiltInLanguages()) {
            if (set.name != *language || set.patterns.empty())
                continue;
            const std::string& pattern = set.patterns.front();
            // "*.py" gives "snippet.py"; a pattern that does not start with "*." is used as the
            // name itself.
            return pattern.starts_with("*.") ? "snippet" + pattern.substr(1) : pattern;
        }
        throw McpBadArguments("no language " + OneLine(*language) + " (see --list-langs)");
    }
    return "snippet.txt";
}

// The first max of the classes that pass keep, and how many pass.
json ClassesAnswer(const std::vector<CloneClassPlaces>& classes, std::size_t max,
                   const std::function<bool(const CloneClassPlaces&)>& keep,
                   const std::function<json(const CloneClassPlaces&)>& toJson) {
    json shown = json::array();
    std::size_t total = 0;
    for (const CloneClassPlaces& c : classes) {
        if (!keep(c))
            continue;
        // Counting goes on past max while nothing more is added: with max 2 and five classes
        // passing, total is 5, truncated is true and two classes are shown, in the order they
        // came.
        if (++total <= max)
            shown.push_back(toJson(c));
    }
    return {{"total", total}, {"truncated", total > max}, {"classes", std::move(shown)}};
}

}  // namespace

// Writes the parsed options back as command-line words, because AnalyseWorkspace takes its options
// in that form. An option added to the analysis has to be added here too, or the server runs
// without it.
WorkspaceSetup McpSetupOf(const Options& options, const std::string& programPath) {
    if (options.paths.size() > 1)
        throw CliError("--mcp serves one directory; " + std::to_string(options.paths.size()) +
                       " paths given");
    std::error_code ec;
    const std::string given = options.paths.empty() ? "." : options.paths.front();
    // The error_code overload does not throw, so a folder that is missing or cannot be examined
    // ends in the same CliError as a plain file.
    if (!std::filesystem::is_directory(given, ec))
        throw CliError("--mcp serves a directory; " + Quoted(given) + " is none");
    WorkspaceSetup setup;
    // The root is made absolute with its links resolved, since Relative and the snippet's path
    // work on its text alone.
    setup.root = NormalPath(std::filesystem::absolute(given, ec).string());
    setup.programPath = programPath;
    // The options of the analysis, as AnalyseWorkspace takes them.
    std::vector<std::string>& args = setup.extraArgs;
    // The name and its value become two separate words, such as "--threshold" and "7"; nullopt
    // marks a switch that takes no value.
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
    // The first entry is spelled as a std::pair to fix the element type; the braced ones after it
    // are converted to that type.
    for (const auto& [set, name] : {std::pair{options.noSettings, "--no-settings"},
                                    {options.noGit, "--no-git"},
                                    {options.followLinks, "--follow-links"},
                                    {options.noIgnoreMarkers, "--no-ignore-markers"},
                                    {options.keepImports, "--keep-imports"},
                                    {options.shape, "--shape"},
                                    {options.noConfig, "--no-config"}}) {
        if (set)
            add(name, std::nullopt);
    }
    return setup;
}

McpTools::McpTools(WorkspaceSetup setup, std::function<void(const std::string&)> log)
    : setup_(std::move(setup)), log_(std::move(log)) {}

// An unknown name counts as a bad argument, so the client gets a JSON-RPC error and not a failed
// tool result.
json McpTools::Call(const std::string& name, const json& args) {
    if (name == "list_clone_classes")
        return ListCloneClasses(args);
    if (name == "classes_at")
        return ClassesAt(args);
    if (name == "find_snippet")
        return FindSnippet(args);
    throw McpBadArguments("no tool " + OneLine(name));
}

// Runs the analysis and passes the result to use, whose exceptions come out through here as well.
// The warnings are held back until the run ends, as only then can the set be compared with the
// previous one.
void McpTools::Analyse(const ContentOverlay& overlay, const std::vector<std::string>& extraFiles,
                       const std::function<void(AnalysisResult&)>& use) {
    // The same warnings come with every analysis: each set is logged once.
    std::vector<std::string> warnings;
    try {
        AnalyseWorkspaceWith(
            setup_, overlay,
            [&](const std::string& line) {
                // The prefix is cut off because the log function of RunMcpServer puts its own in
                // front.
                constexpr std::string_view prefix = "twinscope-cli: ";
                warnings.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
            },
            extraFiles, use, &index_);
    } catch (...) {
        // A failed run logs its warnings even when they are the same as before, since they may
        // explain the failure. warnings_ stays as it was, so the next good run is compared with
        // the last good one.
        for (const auto& line : warnings)
            log_(line);
        throw;
    }
    // Runs that warn A, A, nothing, A log the line twice: the empty set replaces the stored one,
    // which makes the last A news again.
    if (warnings != warnings_) {
        for (const auto& line : warnings)
            log_(line);
        warnings_ = std::move(warnings);
    }
}

std::string McpTools::Relative(const std::string& path) const {
    const std::string& root = setup_.root;
    // The slash test keeps a sibling folder out: under the root "/w", "/w/src/a.c" becomes
    // "src/a.c" while "/work/a.c" stays whole.
    if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return path;
}

json McpTools::ClassJson(const CloneClassPlaces& c, const std::vector<std::string>& files) const {
    // An index outside files gives an empty name rather than a read past the end.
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
        // A copy can run on into another file; endLine then counts in endFile, which is left out
        // when both ends lie in one file.
        if (p.lastFile != p.file)
            copy["endFile"] = name(p.lastFile);
        copy["overlaps"] = p.overlaps;
        copies.push_back(std::move(copy));
    }
    return {{"fingerprint", FingerprintHex(c.fingerprint)},
            {"length", c.length},
            {"copies", std::move(copies)}};
}

// The filter is compared with names relative to the root, so an absolute path is brought into that
// form first. The arguments are all checked before Analyse, so a bad one costs no run.
json McpTools::ListCloneClasses(const json& args) {
    std::string path = StringArgument(args, "path").value_or("");
    if (!path.empty() && path.front() == '/')
        path = Relative(NormalPath(path));
    // "src/" becomes "src", as the comparison below expects the slash in the file's name; "."
    // becomes empty, which lets every file through.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == ".")
        path.clear();
    const long long minLines = WholeArgument(args, "min_lines", 1).value_or(1);
    const std::size_t max = MaxResults(args);
    json answer;
    Analyse({}, {}, [&](AnalysisResult& result) {
        // The names are compared once per file, and the copies then look up their file's flag by
        // index. The slash after the prefix makes "src" match "src/a.c" but not "src2/a.c".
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
                // One copy in the path is enough, and the class is then shown with all its copies,
                // those elsewhere included. The file that counts is the one where a copy starts.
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

json McpTools::ClassesAt(const json& args) {
    const std::optional<std::string> file = StringArgument(args, "file");
    if (!file || file->empty())
        throw McpBadArguments("file names no file");
    const std::optional<long long> line = WholeArgument(args, "line", 1);
    const std::size_t max = MaxResults(args);
    // The path is normalised because it is searched for as exact text among the files of the
    // result.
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

// Finds the snippet by comparing classes of lines, where equal numbers stand for equal lines. One
// analysis covers the folder and the snippet together, so the numbers of both can be compared.
// result.classes is not read, so a place found need not belong to a clone class.
json McpTools::FindSnippet(const json& args) {
    const std::optional<std::string> text = StringArgument(args, "text");
    if (!text)
        throw McpBadArguments("text is missing");
    const std::string name = SnippetName(args);
    const std::size_t max = MaxResults(args);
    // The snippet goes into the analysis as one more file, after the folder's,
    // so that it is translated as a file of its name there would be.
    const std::string snippetPath = setup_.root + "/.twinscope-snippet/" + name;
    // The overlay supplies the text and extraFiles puts the path into the run; both must use the
    // same path, which is also how the snippet is found again in the result.
    const ContentOverlay overlay{{snippetPath, *text}};
    json answer;
    Analyse(overlay, {snippetPath}, [&](AnalysisResult& result) {
        const auto found = std::find(result.files.begin(), result.files.end(), snippetPath);
        const int snippet =
            found == result.files.end() ? -1 : static_cast<int>(found - result.files.begin());
        const DupDetector* detector = result.detector.get();
        std::vector<int> pattern;
        std::vector<int> classes;  // of the folder's entries, in order
        // Runs parallel to classes: the entry at k says which file and line classes[k] came from.
        std::vector<RowOrigin> origins;
        if (detector && detector->LineClass && snippet >= 0) {
            const std::vector<int>& lineClass = *detector->LineClass;
            const std::size_t entries = std::min(lineClass.size(), result.tranRows.size());
            // Entry k belongs to row tranRows[k], and rows gives that row's file and line. The
            // snippet's own entries go into pattern and the others into classes, so the snippet
            // cannot be found in itself. Its entries without a line number are no lines of the
            // text and are left out.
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
        // This must come before the search, as an empty pattern would match at every position and
        // make last fall below first.
        if (pattern.empty())
            throw CliError("the snippet has no executable lines under the rules of " +
                           Quoted(name));
        json places = json::array();
        std::size_t total = 0;
        // Prepared once and used for each search below. It keeps iterators into pattern, which
        // therefore must not change while the loop runs.
        const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
        for (auto at = classes.begin();;) {
            at = std::search(at, classes.end(), searcher);
            if (at == classes.end())
                break;
            const auto first = static_cast<std::size_t>(at - classes.begin());
            const std::size_t last = first + pattern.size() - 1;
            // Moves on by one entry, not by the pattern's length, so overlapping places count: the
            // pattern 5 5 in 5 5 5 is found at 0 and at 1. Done before the tests, so that each
            // continue has already advanced.
            ++at;
            // A run across a file's end, or through a header, is no place.
            bool oneFile = true;
            // classes joins the entries of all files without a gap, so equal numbers alone could
            // make a place out of the end of one file and the start of the next.
            for (std::size_t k = first; k <= last && oneFile; ++k)
                oneFile = origins[k].file == origins[first].file && origins[k].fileLine > 0;
            if (!oneFile || origins[first].file < 0 ||
                static_cast<std::size_t>(origins[first].file) >= result.files.size())
                continue;
            // Counted after the tests and before the limit, so total holds the real places,
            // including those not listed.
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
        // "lines" is the number of entries compared, which can be smaller than the number of lines
        // in the text sent. rulesOf tells the agent which file name decided the comment rules.
        answer = {{"rulesOf", name},
                  {"lines", pattern.size()},
                  {"total", total},
                  {"truncated", total > max},
                  {"places", std::move(places)}};
    });
    return answer;
}

}  // namespace twinscope::cli
