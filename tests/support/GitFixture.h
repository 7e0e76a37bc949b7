// git for building test fixtures: run in a folder with the machine's and the
// user's configuration shut out, so that their ignore rules, hooks or
// signing settings cannot change what a fixture holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/ChildProcess.h"

namespace twinscope {

// The variables that keep git to the repository's own configuration.
inline std::vector<std::string> IsolatedGitEnvironment(const std::filesystem::path& home) {
    return {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string()};
}

inline bool GitInstalled() {
    return RunChild({"git", "--version"}, 4096).exitStatus == 0;
}

// git -C dir args..., with a committer named and nothing of the machine's
// configuration read.
inline ChildRun RunGit(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{
        "git", "-C", dir.string(), "-c", "user.name=t", "-c", "user.email=t@example.invalid"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunChild(argv, 1 << 20, IsolatedGitEnvironment(dir));
}

}  // namespace twinscope
