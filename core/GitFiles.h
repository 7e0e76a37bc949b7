// The files git shows in a folder of a work tree: tracked ones and new ones
// that no ignore rule covers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace twinscope {

struct GitListing {
    enum class Outcome {
        Listed,       // paths holds what git listed
        NotWorkTree,  // the folder is in no work tree: nothing to say
        Failed,       // git missing, failing, too talkative or silent too long: reason says why
    };
    Outcome outcome = Outcome::NotWorkTree;
    std::vector<std::string> paths;  // relative to the folder, as git wrote them, in git's order
    // Submodules and repositories nested in the tree, which git lists as
    // one name each and whose files it leaves out; relative to the folder.
    std::vector<std::string> repositories;
    std::string reason;  // for Failed: one line
    // For Listed: what git warned about (its standard error), the first
    // lines as it wrote them, and how many lines it wrote in all.
    std::vector<std::string> warnings;
    std::size_t warningLines = 0;
    // The paths (relative to the folder) of its warnings that it could not
    // open or look at a directory or an entry: files below them are missing
    // from paths.
    std::vector<std::string> unreachable;
};

// How long git may stay silent before the listing gives it up, for a folder:
// a git blocked (on a FIFO that it opens as an ignore file, say) never ends
// by itself. git is silent while it walks the tree for new files, which
// takes longer the larger the tree, so the limit grows with the size of the
// repository's index: kGitIdleBaseMs, and as much again for every 5 MiB,
// to kGitIdleMostMs, far above what git takes on a cold disk.
// TWINSCOPE_GIT_TIMEOUT (seconds, fractions allowed) replaces it.
constexpr int kGitIdleBaseMs = 5'000;
constexpr int kGitIdleMostMs = 120'000;
int GitIdleTimeoutMs(const std::string& folder);

// Runs `git -C folder ls-files -z -s -t --cached --others --exclude-standard`
// (gitProgram is looked up in PATH; GitProcess.h says which repository it
// is pointed at). A folder with no ".git" in it or above it is taken to be in
// no work tree without running git, unless the environment's repository
// holds it. When cancelled (asked while git runs) says true, git is ended
// and the listing is Failed; the caller, which asked, knows why. A git
// silent for idleTimeoutMs (0: GitIdleTimeoutMs(folder)) is ended: Failed.
GitListing ListGitFiles(const std::string& folder, const std::string& gitProgram = "git",
                        const std::function<bool()>& cancelled = {}, int idleTimeoutMs = 0);

}  // namespace twinscope
