// What the language server tells about the copies on a line of a document:
// the hover text that lists a class's places, and the code actions that
// take the editor to the other copies.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/LspWorkspace.h"

namespace twinscope::cli {

// The command of the code actions; its one argument is an LSP Location.
inline constexpr const char* kShowCopyCommand = "twinscope.showCopy";

inline constexpr std::size_t kMaxHoverPlaces = 10;  // per class
inline constexpr std::size_t kMaxHoverClasses = 5;  // on one line
inline constexpr std::size_t kMaxCopyActions = 10;  // per request

// "renamed: total → sum, n → count" for a shape-mode copy whose text
// differs from its class's first copy (just "renamed" when no names were
// told); "" for an identical one.
std::string RenamingNote(const ClonePlace& copy);

// A Hover (markdown) for the classes with a copy on line (0-based) of path,
// or null when there is none.
nlohmann::json HoverOf(const WorkspaceClones& clones, const std::string& path, long long line,
                       const std::string& root);

// The code actions (CodeAction[]) for the copies in path that share a line
// with firstLine..lastLine (0-based): one "show" per other copy.
nlohmann::json CopyActionsOf(const WorkspaceClones& clones, const std::string& path,
                             long long firstLine, long long lastLine, const std::string& root);

}  // namespace twinscope::cli
