#include "core/GitProcess.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace twinscope {

namespace {

namespace fs = std::filesystem;

// The variables with which git is pointed at a repository rather than
// finding it from its working directory.
constexpr std::array kRepositoryVariables{
    "GIT_DIR",
    "GIT_WORK_TREE",
    "GIT_INDEX_FILE",
    "GIT_COMMON_DIR",
    "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_IMPLICIT_WORK_TREE",
    "GIT_GRAFT_FILE",
    "GIT_SHALLOW_FILE",
    "GIT_NO_REPLACE_OBJECTS",
    "GIT_REPLACE_REF_BASE",
    "GIT_PREFIX",
    "GIT_INTERNAL_SUPER_PREFIX",
    "GIT_NAMESPACE",
};
// Those of them that hold a path, relative to the working directory.
constexpr std::array kPathVariables{"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR",
                                    "GIT_OBJECT_DIRECTORY"};

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool HoldsGitEntry(const fs::path& dir) {
    struct stat st {};
    return ::lstat((dir / ".git").c_str(), &st) == 0;
}

// The top of the work tree the environment names for this process: GIT_WORK_TREE,
// else with GIT_DIR the working directory, else the one git finds from there.
std::optional<fs::path> EnvironmentWorkTree(const fs::path& here) {
    std::error_code ec;
    if (const char* workTree = Variable("GIT_WORK_TREE")) {
        fs::path top = fs::weakly_canonical(here / workTree, ec);
        return ec ? std::nullopt : std::optional(top);
    }
    if (Variable("GIT_DIR") != nullptr)
        return here;
    for (fs::path dir = here;; dir = dir.parent_path()) {
        if (HoldsGitEntry(dir))
            return dir;
        if (!dir.has_relative_path())
            return std::nullopt;
    }
}

bool AnyRepositoryVariable() {
    for (const char* name : kRepositoryVariables) {
        if (Variable(name) != nullptr)
            return true;
    }
    return false;
}

}  // namespace

bool EnvironmentRepositoryHolds(const std::string& directory) {
    if (!AnyRepositoryVariable())
        return false;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec)
        return false;
    const fs::path dir = fs::weakly_canonical(directory.empty() ? here : here / directory, ec);
    const std::optional<fs::path> top = ec ? std::nullopt : EnvironmentWorkTree(here);
    if (!top)
        return false;
    const fs::path rel = dir.lexically_relative(*top);
    if (rel.empty() || *rel.begin() == "..")
        return false;
    // A folder with a .git of its own between them belongs to another
    // repository (a submodule, say).
    for (fs::path inner = dir; inner != *top && inner.has_relative_path();
         inner = inner.parent_path()) {
        if (HoldsGitEntry(inner))
            return false;
    }
    return true;
}

std::vector<std::string> GitEnvironmentFor(const std::string& directory) {
    std::vector<std::string> set;
    if (!AnyRepositoryVariable())
        return set;
    if (!EnvironmentRepositoryHolds(directory)) {
        for (const char* name : kRepositoryVariables)
            set.emplace_back(name);  // a bare name removes the variable
        return set;
    }
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    for (const char* name : kPathVariables) {
        if (const char* value = Variable(name))
            set.push_back(std::string(name) + "=" + (here / value).string());
    }
    if (Variable("GIT_DIR") != nullptr && Variable("GIT_WORK_TREE") == nullptr)
        set.push_back("GIT_WORK_TREE=" + here.string());
    return set;
}

ChildRun RunGitIn(const std::string& directory, const std::vector<std::string>& args,
                  std::size_t maxOutput, const ChildControl& control, const std::string& program) {
    std::vector<std::string> argv{program, "-c", "core.fsmonitor=false"};
    if (!directory.empty())
        argv.insert(argv.end(), {"-C", directory});
    argv.insert(argv.end(), args.begin(), args.end());
    return RunChild(argv, maxOutput, GitEnvironmentFor(directory), control);
}

}  // namespace twinscope
