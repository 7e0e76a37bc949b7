#include "cli/RunPlan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "cli/CliError.h"
#include "cli/GitChanges.h"
#include "cli/GitRevision.h"
#include "cli/OutputTargets.h"
#include "cli/ReportFormats.h"
#include "cli/RevisionBaseline.h"
#include "core/RuleChoice.h"
#include "core/RunText.h"
#include "engine/EngineJobs.h"

namespace twinscope::cli {

namespace {

// Replacing a file under analysis, or the settings file, by a report or a
// baseline would lose it; the same file is recognised through any path or
// link that reaches it. So would replacing the file that standard output or
// error goes to (/dev/stdout redirected to a file), or writing into their
// pipe; a terminal or /dev/null loses nothing and is written in place. kind
// names the file in messages: "report" or "baseline".
void CheckOutputFileIsNoInput(const char* kind, const std::string& report,
                              const std::vector<std::string>& files,
                              const std::optional<std::string>& settingsFile) {
    const std::string cannot = std::string("cannot write ") + kind + " " + Quoted(report);
    struct stat target {};
    if (::stat(report.c_str(), &target) != 0)
        return;  // a new file, or one that fails later with its own reason
    for (const auto& [fd, name] : {std::pair{STDOUT_FILENO, "the standard output"},
                                   std::pair{STDERR_FILENO, "the standard error"}}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev &&
            stream.st_ino == target.st_ino && !S_ISCHR(target.st_mode)) {
            throw CliError(cannot + ": it is " + name);
        }
    }
    auto same = [&](const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
               st.st_ino == target.st_ino;
    };
    for (const auto& file : files) {
        if (same(file)) {
            throw CliError(cannot + ": it is one of the input files");
        }
    }
    if (settingsFile && same(*settingsFile))
        throw CliError(cannot + ": it is the settings file");
}

// Token runs have clone classes only: the window's match lines and a
// settings file's rules over the whole listing are line matching's.
void CheckTokenRun(const Options& options, const AnalysisSetup& a) {
    const std::string tokens = "option '--tokens' matches tokens; ";
    if (a.settingsPath) {
        throw CliError(tokens + "the settings file " + Quoted(*a.settingsPath) +
                       " applies to lines (give --no-settings or --lang)");
    }
    if (!a.request.rules.perFile)
        throw CliError(tokens + "'--lang none' gives no lexer to cut files into tokens");
    bool matches = IsMatchLines(options.format);
    for (const auto& output : options.outputs)
        matches = matches || IsMatchLines(output.format);
    if (matches)
        throw CliError(tokens + "'--format matches' lists the window program's match lines");
    if (options.reportFile)
        throw CliError(tokens + "'--report' writes the window program's match lines");
    if (options.withPairs)
        throw CliError(tokens + "'--with-pairs' lists the window program's match pairs");
}

// Code scanning services take a few thousand results of a run at most.
constexpr int kDefaultMaxResults = 5000;

}  // namespace

AnalysisSetup SetUpAnalysis(const Options& options, const std::string& programPath,
                            const NoteSink& note) {
    // A settings file is in force unless --no-settings or --lang says otherwise;
    // without one, the languages' rules apply.
    AnalysisSetup s;
    s.settings = std::make_unique<StartupSettings>();
    if (!options.noSettings && !options.lang) {
        s.settingsPath =
            options.settingsFile ? options.settingsFile : DefaultSettingsFile(programPath);
        if (s.settingsPath) {
            CheckSettingsReadable(*s.settingsPath);
            ReadSettings(*s.settingsPath, *s.settings);
        }
    }
    s.threshold = options.threshold ? *options.threshold
                                    : (s.settings->threshold >= 2 ? s.settings->threshold : 5);

    InputRequest request;
    request.paths = options.paths;
    request.includes = options.includes;  // none: the files of the table of languages
    request.excludes = options.excludes;
    request.useGit = !options.noGit;
    request.followLinks = options.followLinks;
    request.filesFrom = options.filesFrom;
    request.nulSeparated = options.nulSeparated;
    request.note = note;
    // One thread count for the whole run: probing the inputs, reading,
    // translating, classing and scanning in the engine, and the CLI's own
    // per-file steps.
    request.jobs = options.jobs.value_or(HardwareJobs());
    s.inputs = ExpandInputs(request);

    s.minTokens = options.minTokens.value_or(kDefaultMinTokens);
    AnalysisRequest& in = s.request;
    in.files = s.inputs.files;
    in.multiFileRun = s.inputs.multiFileRun;
    in.threshold = s.threshold;
    in.rules = ChooseRules(s.settingsPath ? s.settings.get() : nullptr, options.lang, in.files);
    in.ignoreMarkers = !options.noIgnoreMarkers;
    in.keepImports = options.keepImports;
    in.shape = options.shape;
    in.minTokens = s.minTokens;
    in.maxGap = options.maxGap.value_or(kDefaultMaxGap);
    in.jobs = request.jobs;
    return s;
}

RunPlan PlanRun(const Options& options, const std::string& programPath, const std::string& version,
                Streams& streams) {
    RunPlan plan;
    plan.started = std::chrono::steady_clock::now();
    plan.note = [&streams](const std::string& text) {
        streams.writeErr("twinscope-cli: note: " + OneLine(text) + "\n");
    };
    // Two outputs on one file would leave only the last written.
    std::vector<OutputTarget> targets;
    if (options.reportFile)
        targets.push_back({"--report", *options.reportFile});
    if (options.writeBaseline)
        targets.push_back({"--write-baseline", *options.writeBaseline});
    for (const auto& output : options.outputs) {
        if (output.file != "-")
            targets.push_back(
                {"-o " + std::string(ReportFormatOf(output.format).name), output.file});
    }
    CheckOutputTargetsDistinct(targets);
    plan.analysis = SetUpAnalysis(options, programPath, plan.note);
    const AnalysisSetup& a = plan.analysis;
    const std::vector<std::string>& files = a.inputs.files;
    if (options.reportFile)
        CheckOutputFileIsNoInput("report", *options.reportFile, files, a.settingsPath);
    if (options.writeBaseline)
        CheckOutputFileIsNoInput("baseline", *options.writeBaseline, files, a.settingsPath);
    for (const auto& output : options.outputs) {
        if (output.file != "-")
            CheckOutputFileIsNoInput("report", output.file, files, a.settingsPath);
    }

    plan.key.threshold = a.threshold;
    plan.key.rules = a.request.rules.key + (options.noIgnoreMarkers ? "+no-ignore-markers" : "") +
                     (options.keepImports ? "+keep-imports" : "");
    plan.key.shape = options.shape;
    if (options.tokens)
        plan.key.rules += "+tokens";
    plan.key.minTokens = a.minTokens;
    // Read before the analysis, so that a missing or broken baseline fails at once.
    plan.baselineName = options.baseline.value_or("");
    if (options.baselineRef && !options.baseline) {
        RevisionRun revision{*options.baselineRef,
                             programPath,
                             version,
                             options.paths,
                             AnalysisOptions(options, a.settingsPath, a.threshold, a.minTokens),
                             plan.key};
        plan.baseline = BaselineOfRevision(revision);
        plan.baselineName = "the tree at " + *options.baselineRef;
    } else if (options.baseline && options.baselineRef) {
        plan.baseline = ParseBaseline(
            FileAtRevision(*options.baselineRef, *options.baseline, kMaxBaselineBytes),
            *options.baselineRef + ":" + *options.baseline);
    } else if (options.baseline) {
        plan.baseline = ReadBaseline(*options.baseline);
    }
    if (plan.baseline) {
        if (const std::string note = BaselineNote(*plan.baseline, plan.baselineName); !note.empty())
            streams.writeErr("twinscope-cli: note: " + OneLine(note) + "\n");
    }

    // The command line's alone: the servers' diagnostics are of lines.
    if (options.tokens) {
        CheckTokenRun(options, a);
        plan.analysis.request.tokens = true;
    }
    // Asked of git before the analysis, so that a bad revision fails at once.
    plan.matchesOnly = IsMatchLines(options.format);
    if (options.changedSince || options.staged) {
        if (plan.matchesOnly)
            throw CliError(std::string("option '") +
                           (options.staged ? "--staged" : "--changed-since") +
                           "' keeps clone classes; '--format matches' lists match lines");
        plan.changedFiles = ChangedFiles(options.changedSince);
    }

    // Only the steps that some output reads.
    bool wantClasses = ReportFormatOf(options.format).needsClasses || options.baseline ||
                       options.baselineRef || options.writeBaseline ||
                       options.failAbove.has_value();
    bool wantPairs = NeedsPairs(ReportFormatOf(options.format), options.withPairs) ||
                     options.reportFile.has_value();
    bool wantRenamings = ReportFormatOf(options.format).renamings;
    for (const auto& output : options.outputs) {
        wantClasses = wantClasses || ReportFormatOf(output.format).needsClasses;
        wantPairs = wantPairs || NeedsPairs(ReportFormatOf(output.format), options.withPairs);
        wantRenamings = wantRenamings || ReportFormatOf(output.format).renamings;
    }
    plan.analysis.request.renamings = wantRenamings;
    plan.analysis.request.matchLines = wantPairs;
    plan.analysis.request.cloneClasses = wantClasses;
    plan.showProgress = streams.errIsTerminal && !options.quiet && files.size() > 1;

    plan.format = options.format;
    plan.outputs = options.outputs;
    plan.reportFile = options.reportFile;
    plan.baselineFile = options.writeBaseline;
    plan.style.color =
        options.color != ColorChoice::Never && streams.outIsTerminal && !streams.noColorEnv;
    plan.style.baselineUsed = plan.baseline.has_value();
    plan.style.shape = options.shape;
    plan.style.codeLines = options.showCode;
    plan.style.jobs = plan.analysis.request.jobs;
    plan.run.inputs = options.paths;
    plan.run.binarySkipped = a.inputs.binarySkipped;
    plan.run.linksOutside = a.inputs.linksOutside;
    plan.run.specialSkipped = a.inputs.specialSkipped;
    plan.run.threshold = a.threshold;
    plan.run.baselineUsed = plan.style.baselineUsed;
    plan.run.shape = options.shape;
    plan.run.withPairs = options.withPairs;
    plan.run.tokens = options.tokens;
    for (const auto& f : a.request.rules.fileRules)
        plan.run.fileRules.push_back(f.name);
    plan.maxResults = static_cast<std::size_t>(options.maxResults.value_or(kDefaultMaxResults));
    plan.verbose = options.verbose;
    plan.quiet = options.quiet;
    plan.fail.above = options.failAbove;
    plan.fail.onDuplicates = options.failOnDuplicates;
    return plan;
}

}  // namespace twinscope::cli
