// The files a change touches, for --changed-since and --staged: the classes
// of a run are cut down to those with a copy in one of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Clones.h"

namespace twinscope::cli {

// The files that differ between the revision ref and the work tree (or,
// without ref, between HEAD and the index: the staged change), named from
// the working directory, as `git diff --name-only --relative` lists them;
// deleted files are left out. Raises CliError naming the revision when git
// is missing or fails, and for a revision that could be taken for an option.
std::vector<std::string> ChangedFiles(const std::optional<std::string>& ref);

// Keeps the classes that have a copy (its first or last line) in one of the
// files of the run marked in changed (one flag per file), in their order.
void KeepClassesInFiles(std::vector<CloneClassPlaces>& classes, const std::vector<bool>& changed);

// Per file of the run, whether it is one of changedNames: the same file
// (device and inode), whichever way each side names it.
std::vector<bool> FilesAmong(const std::vector<std::string>& files,
                             const std::vector<std::string>& changedNames);

}  // namespace twinscope::cli
