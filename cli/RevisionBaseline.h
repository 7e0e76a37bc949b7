// --baseline-ref without --baseline: the classes of the tree as a git
// revision holds it are the baseline, so that a run fails only on what a
// change adds, without a baseline file in the repository.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/Baseline.h"
#include "cli/Options.h"

namespace twinscope::cli {

struct RevisionRun {
    std::string ref;                   // --baseline-ref
    std::string program;               // this program, run again on the revision's tree
    std::string version;               // of this program
    std::vector<std::string> paths;    // the run's PATHs, as given
    std::vector<std::string> options;  // what shapes the analysis (AnalysisOptions)
    BaselineKey key;                   // of this run: an empty tree's baseline gets it too
};

// The options of a run that decide what its analysis finds (threshold,
// comment rules, shapes, token floor, ignore markers, includes, excludes,
// threads), spelled out, so that another run of this program finds the same;
// outputs, gates and the project file are left out. settingsPath: the
// settings file in force, if any.
std::vector<std::string> AnalysisOptions(const Options& options,
                                         const std::optional<std::string>& settingsPath,
                                         int threshold, int minTokens);

// The baseline of run.paths as the revision run.ref holds them. They are
// unpacked (`git archive`) into a private folder below $TMPDIR, which this
// program then analyses with run.options, from the folder that stands for
// the working directory, so that the files get the names the work tree's
// run gives them. The work tree and the index stay untouched. A path the
// revision does not hold (a new folder) adds nothing. The folder is removed
// before this returns or raises, and when SIGINT, SIGTERM or SIGHUP arrives
// meanwhile (the signal then ends the process once it is gone). Raises
// CliError naming the revision when git is missing or fails, when the
// working directory is in no git work tree, for an unknown revision and for
// an analysis of its tree that fails.
Baseline BaselineOfRevision(const RevisionRun& run);

}  // namespace twinscope::cli
