// git for building test fixtures: run in a folder with the machine's and the
// user's configuration shut out, so that their ignore rules, hooks or
// signing settings cannot change what a fixture holds.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ChildProcess.h"

namespace twinscope {

// The variables that keep git to the repository's own configuration.
inline std::vector<std::string> IsolatedGitEnvironment(const std::filesystem::path& home) {
    return {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string()};
}

// Sets "NAME=value" entries (a bare "NAME" unsets it) in this process's
// environment, which the walk's git and the programs a test starts inherit,
// while it lives.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::string>& entries) {
        for (const std::string& entry : entries) {
            const std::size_t equals = entry.find('=');
            std::string name = entry.substr(0, equals);
            const char* old = ::getenv(name.c_str());
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (equals == std::string::npos) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), entry.c_str() + equals + 1, 1);
            }
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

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
