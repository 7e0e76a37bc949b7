// The tools of twinscope-cli --mcp. Each answers from an analysis of the
// workspace folder, run anew for every call as "twinscope-cli FOLDER" would
// run it (with the options given beside --mcp and the folder's
// .twinscope.toml); files are named relative to the folder:
//   list_clone_classes  the clone classes, as --format json gives them;
//   classes_at          the classes with a copy in a file (at a line);
//   find_snippet        the places whose lines equal a snippet's, under the
//                       translation a file of the snippet's name gets there.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspWorkspace.h"
#include "cli/Options.h"
#include "core/WorkspaceIndex.h"

namespace twinscope::cli {

// The workspace of --mcp: the one directory PATH (default: the current one),
// made absolute, and the analysis options given with it. Raises CliError for
// several paths or one that is no directory.
WorkspaceSetup McpSetupOf(const Options& options, const std::string& programPath);

// Arguments that a tool's schema refuses, or a tool that does not exist.
class McpBadArguments : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The tools with their input schemas, as tools/list gives them.
nlohmann::json McpToolList();

class McpTools {
public:
    // log: one line for standard error (the analysis's warnings, once a set).
    McpTools(WorkspaceSetup setup, std::function<void(const std::string&)> log);

    const WorkspaceSetup& Setup() const { return setup_; }

    // The answer of tool name to args; raises McpBadArguments, or CliError
    // when the analysis fails.
    nlohmann::json Call(const std::string& name, const nlohmann::json& args);

private:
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
    std::function<void(const std::string&)> log_;
    std::vector<std::string> warnings_;  // of the last analysis
    // What the files that did not change give, kept from call to call; in
    // full detail, since find_snippet reads the translated lines.
    WorkspaceIndex index_{WorkspaceIndex::Detail::Full};
};

}  // namespace twinscope::cli
