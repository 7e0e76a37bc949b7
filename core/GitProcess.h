// Every git child of the program runs through here: the same options, and
// the same rule for the repository that the environment names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/ChildProcess.h"

namespace twinscope {

// Whether the repository that git's variables of this process name
// (GIT_DIR, GIT_WORK_TREE, as a hook has them) is the one of directory
// (empty: the working directory): directory lies in the work tree they
// name, and in no repository nested in it. False when none is set.
bool EnvironmentRepositoryHolds(const std::string& directory);

// The changes to this process's environment for a git child that works on
// directory (entries for RunChild's setEnv). Where the environment's
// repository holds the directory, its variables stay, made absolute (the
// child may run elsewhere), with the working directory as the work tree of
// a bare GIT_DIR, as git would take it here. Elsewhere every variable that
// names a repository, index, object store or work tree is removed, so that
// git finds the directory's own repository.
std::vector<std::string> GitEnvironmentFor(const std::string& directory);

// Runs `program -c core.fsmonitor=false [-C directory] args...` with
// GitEnvironmentFor(directory). The fsmonitor hook is a program named in a
// repository's own config: reading a tree must not run it.
ChildRun RunGitIn(const std::string& directory, const std::vector<std::string>& args,
                  std::size_t maxOutput, const ChildControl& control = {},
                  const std::string& program = "git");

}  // namespace twinscope
