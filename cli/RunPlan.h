// A run of twinscope-cli resolved from its options before anything is
// analysed: the analysis to make, the outputs to write, the baseline to
// compare with and the rules that fail the run. Resolving reads what the
// run depends on (settings file, inputs, baseline, changed files), so that
// every error of the options and inputs comes before the analysis; the run
// then executes the plan and reads no option.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Baseline.h"
#include "cli/ClassesText.h"
#include "cli/Cli.h"
#include "cli/Inputs.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "core/Analysis.h"
#include "core/Settings.h"

namespace twinscope::cli {

// The analysis of the PATHs of options, as every front end of this program
// sets it up (the command line, the language server).
struct AnalysisSetup {
    // The settings file in force, whose rules request.rules points into; on
    // the heap, so that the setup can move. Empty rules when there is none.
    std::unique_ptr<StartupSettings> settings;
    std::optional<std::string> settingsPath;  // none under --no-settings or --lang
    int threshold = 0;
    int minTokens = 0;
    InputFiles inputs;
    // Files, threshold, rules, ignore markers, shapes, token floor and jobs;
    // what the front end reads of the result (match lines, classes), the
    // progress and an overlay are left to it.
    AnalysisRequest request;
};

// Reads the settings file in force, resolves the threshold, the token floor
// and the jobs, and expands the PATHs (notes go to note). Raises CliError as
// the run fails: an unreadable settings file, a missing PATH, ...
AnalysisSetup SetUpAnalysis(const Options& options, const std::string& programPath,
                            const NoteSink& note);

// What fails a run once its outputs are written.
struct FailRules {
    std::optional<double> above;  // --fail-above: a share of duplicated lines, in percent
    bool onDuplicates = false;    // --fail-on-duplicates: a (new) class, or a match line
};

struct RunPlan {
    AnalysisSetup analysis;  // request.matchLines and cloneClasses as the outputs need them
    bool showProgress = false;
    std::chrono::steady_clock::time_point started;  // for the summary's time

    // Outputs.
    OutputFormat format = TextFormat();  // to standard output
    bool matchesOnly = false;            // --format matches: a status line, no summary
    std::vector<Options::ExtraOutput> outputs;
    std::optional<std::string> reportFile;    // --report
    std::optional<std::string> baselineFile;  // --write-baseline
    TextStyle style;
    RunInfo run;
    std::size_t maxResults = 0;
    bool verbose = false;
    bool quiet = false;
    NoteSink note;  // one line to standard error

    // The baseline the classes are compared with, read already.
    BaselineKey key;
    std::optional<Baseline> baseline;
    std::string baselineName;
    // --changed-since, --staged: the files whose classes are listed and gated.
    std::optional<std::vector<std::string>> changedFiles;

    FailRules fail;
};

// The plan of options, which ask for an analysis (not --help, --version,
// --lsp or --list-langs). Raises CliError for every error found before the
// analysis, in the order the run meets them.
RunPlan PlanRun(const Options& options, const std::string& programPath, const std::string& version,
                Streams& streams);

}  // namespace twinscope::cli
