#include "core/GitFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/ChildProcess.h"
#include "core/NameSplit.h"

namespace twinscope {

namespace {

// Far above the listing of any real tree (a million paths of 200 bytes).
constexpr std::size_t kMaxListing = std::size_t{256} << 20;

// git's own test for a work tree walks up the same way; checking first spares
// a process per run outside any repository, and keeps a machine without git
// silent there.
bool MayBeInWorkTree(const std::string& folder) {
    if (const char* gitDir = std::getenv("GIT_DIR"); gitDir != nullptr && *gitDir != '\0')
        return true;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::canonical(folder, ec);
    if (ec)
        return true;  // let git tell
    for (;;) {
        struct stat st {};
        if (::lstat((dir / ".git").c_str(), &st) == 0)
            return true;
        if (!dir.has_relative_path())
            return false;
        dir = dir.parent_path();
    }
}

// Git hooks run with GIT_DIR (often ".git") and sometimes GIT_WORK_TREE or
// GIT_INDEX_FILE set, relative to the folder this process runs in. git
// itself runs in another folder (-C), so they are made absolute, and a
// GIT_DIR without GIT_WORK_TREE gets this folder as the work tree, as git
// would have taken it here.
std::vector<std::string> RepositoryVariables() {
    std::vector<std::string> set;
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec)
        return set;
    auto absolute = [&](const char* name) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            return false;
        set.push_back(std::string(name) + "=" + (here / value).string());
        return true;
    };
    const bool gitDir = absolute("GIT_DIR");
    const bool workTree = absolute("GIT_WORK_TREE");
    if (gitDir && !workTree)
        set.push_back("GIT_WORK_TREE=" + here.string());
    absolute("GIT_INDEX_FILE");
    return set;
}

std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

}  // namespace

GitListing ListGitFiles(const std::string& folder, const std::string& gitProgram,
                        const std::function<bool()>& cancelled) {
    GitListing listing;
    if (!MayBeInWorkTree(folder))
        return listing;
    // The fsmonitor hook is a program named in the repository's own config;
    // listing files must not run it.
    ChildControl control;
    control.stop = cancelled;
    const ChildRun run = RunChild({gitProgram, "-c", "core.fsmonitor=false", "-C", folder,
                                   "ls-files", "-z", "--cached", "--others", "--exclude-standard"},
                                  kMaxListing, RepositoryVariables(), control);
    listing.outcome = GitListing::Outcome::Failed;
    if (run.spawnError != 0) {
        listing.reason = run.spawnError == ENOENT
                             ? "git not found"
                             : std::string("cannot run git: ") + std::strerror(run.spawnError);
        return listing;
    }
    if (run.outputTooLarge) {
        listing.reason = "git listed more than 256 MiB of names";
        return listing;
    }
    if (run.exitStatus != 0) {
        // The plain message of a folder outside every repository; a broken
        // repository says more ("not a git repository: PATH", "bad index").
        if (run.err.find("not a git repository (or any") != std::string::npos) {
            listing.outcome = GitListing::Outcome::NotWorkTree;
            return listing;
        }
        const std::string line = FirstLine(run.err);
        listing.reason =
            line.empty() ? "git failed with status " + std::to_string(run.exitStatus) : line;
        return listing;
    }
    listing.outcome = GitListing::Outcome::Listed;
    listing.paths = SplitNameList(run.out, true);
    return listing;
}

}  // namespace twinscope
