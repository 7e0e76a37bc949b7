// The files git shows in a folder of a work tree: tracked ones and new ones
// that no ignore rule covers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace twinscope {

struct GitListing {
    enum class Outcome {
        Listed,       // paths holds what git listed
        NotWorkTree,  // the folder is in no work tree: nothing to say
        Failed,       // git missing, failing or too talkative: reason says why
    };
    Outcome outcome = Outcome::NotWorkTree;
    std::vector<std::string> paths;  // relative to the folder, as git wrote them, in git's order
    std::string reason;              // for Failed: one line
};

// Runs `git -C folder ls-files -z --cached --others --exclude-standard`
// (gitProgram is looked up in PATH). A folder with no ".git" in it or above it
// is taken to be in no work tree without running git, unless GIT_DIR is set.
// When cancelled (asked while git runs) says true, git is ended and the
// listing is Failed; the caller, which asked, knows why.
GitListing ListGitFiles(const std::string& folder, const std::string& gitProgram = "git",
                        const std::function<bool()>& cancelled = {});

}  // namespace twinscope
