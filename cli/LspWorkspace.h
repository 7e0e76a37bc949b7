// What the language server analyses: the workspace folder as
// "twinscope-cli FOLDER" reads it, with the editor's open documents standing
// for their files, and the diagnostics of one document from the result.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Clones.h"
#include "core/MultiFile.h"
#include "core/WorkspaceIndex.h"

namespace twinscope::cli {

struct WorkspaceSetup {
    std::string root;                    // the folder, an absolute path
    std::vector<std::string> extraArgs;  // options from the client ("--threshold", "7", ...)
    std::string programPath;             // the CLI's own path: its settings file lies beside it
};

struct WorkspaceClones {
    std::vector<std::string> files;  // as the classes' places index them
    std::vector<CloneClassPlaces> classes;
};

// Raises CliError as the CLI would fail on the same folder; notes and
// warnings go to log, one line each. index keeps what the files that did not
// change give from one analysis to the next.
WorkspaceClones AnalyseWorkspace(const WorkspaceSetup& setup, const ContentOverlay& overlay,
                                 WorkspaceIndex& index,
                                 const std::function<void(const std::string&)>& log);

// file:// URIs and paths, percent-decoded and -encoded; nullopt for another scheme.
std::optional<std::string> PathOfUri(std::string_view uri);
std::string UriOfPath(std::string_view path);

inline constexpr std::size_t kMaxRelatedCopies = 20;

// The diagnostics (an LSP Diagnostic[]) of the copies that lie in path: one
// per copy, with the class's other copies as related information. Names in
// messages are relative to root.
nlohmann::json DiagnosticsOf(const WorkspaceClones& clones, const std::string& path,
                             const std::string& root);

}  // namespace twinscope::cli
