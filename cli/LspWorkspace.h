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

#include "core/Analysis.h"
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

// The same run with extraFiles after the folder's (texts of the overlay that
// no file holds, say; one the walk lists is not taken twice), handing the
// whole result to use while it is valid;
// through index when one is given, else a full analysis. hooks adds the
// caller's progress and cancelling to the request.
void AnalyseWorkspaceWith(const WorkspaceSetup& setup, const ContentOverlay& overlay,
                          const std::function<void(const std::string&)>& log,
                          const std::vector<std::string>& extraFiles,
                          const std::function<void(AnalysisResult&)>& use,
                          WorkspaceIndex* index = nullptr,
                          const std::function<void(AnalysisRequest&)>& hooks = {});

// The path with links and dot segments resolved, as far as it exists; the
// path itself when that fails.
std::string NormalPath(const std::string& path);

// file:// URIs and paths, percent-decoded and -encoded; nullopt for another scheme.
std::optional<std::string> PathOfUri(std::string_view uri);
std::string UriOfPath(std::string_view path);

inline constexpr std::size_t kMaxRelatedCopies = 20;

// path relative to root when it lies inside it, else as it is.
std::string Relative(const std::string& path, const std::string& root);
// An LSP Range over a copy's lines.
nlohmann::json RangeOf(const ClonePlace& copy);

// The diagnostics (an LSP Diagnostic[]) of the copies that lie in path: one
// per copy, with the class's other copies as related information. Names in
// messages are relative to root.
nlohmann::json DiagnosticsOf(const WorkspaceClones& clones, const std::string& path,
                             const std::string& root);

}  // namespace twinscope::cli
