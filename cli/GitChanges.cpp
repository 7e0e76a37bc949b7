/*
 * Asks git which files a change touches and cuts a run's clone classes down to those with a copy
 * in one of them. ChangedFiles gives names, FilesAmong turns them into one flag per file of the
 * run, and KeepClassesInFiles erases by those flags, so each step takes what the one before
 * returned. A failure of git raises CliError, while a name that cannot be looked up just counts as
 * unchanged.
 */
#include "cli/GitChanges.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "cli/CliError.h"
#include "cli/NameList.h"
#include "core/ChildProcess.h"
#include "core/GitProcess.h"

namespace twinscope::cli {

std::vector<std::string> ChangedFiles(const std::optional<std::string>& ref) {
    const std::string subject =
        ref ? "the files changed since " + Quoted(*ref) : std::string("the staged files");
    if (ref && (ref->empty() || (*ref)[0] == '-'))
        throw CliError("bad revision " + Quoted(*ref) + " for --changed-since");
    std::vector<std::string> argv{"diff",       "--name-only",  "-z",
                                  "--relative", "--no-renames", "--diff-filter=d"};
    if (ref) {
        argv.push_back(*ref);
    } else {
        argv.push_back("--cached");
    }
    // Ends the revisions, so git does not take ref for a path when a file has the same name.
    argv.push_back("--");
    const ChildRun run = RunGitIn({}, argv, kMaxNameListBytes);
    if (run.outputTooLarge)
        throw CliError("cannot list " + subject + ": git lists more than 256 MB of names");
    if (const std::string failure = ChildFailure(run, "git"); !failure.empty())
        throw CliError("cannot list " + subject + ": " + failure);
    return SplitNameList(run.out, true);
}

std::vector<bool> FilesAmong(const std::vector<std::string>& files,
                             const std::vector<std::string>& changedNames) {
    std::set<std::pair<dev_t, ino_t>> changed;
    for (const std::string& name : changedNames) {
        struct stat st {};
        // stat follows symbolic links, so a link and its target count as the same file.
        if (::stat(name.c_str(), &st) == 0)
            changed.emplace(st.st_dev, st.st_ino);
    }
    std::vector<bool> among(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        among[i] = ::stat(files[i].c_str(), &st) == 0 && changed.contains({st.st_dev, st.st_ino});
    }
    return among;
}

void KeepClassesInFiles(std::vector<CloneClassPlaces>& classes, const std::vector<bool>& changed) {
    const auto in = [&](int file) {
        return file >= 0 && static_cast<std::size_t>(file) < changed.size() &&
               changed[static_cast<std::size_t>(file)];
    };
    // A copy can start in one file and end in another, so either end keeps its class. A class
    // without copies is erased.
    std::erase_if(classes, [&](const CloneClassPlaces& c) {
        return std::none_of(c.copies.begin(), c.copies.end(),
                            [&](const ClonePlace& p) { return in(p.file) || in(p.lastFile); });
    });
}

}  // namespace twinscope::cli
