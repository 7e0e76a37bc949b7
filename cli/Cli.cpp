#include "cli/Cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "cli/Analysis.h"
#include "cli/Baseline.h"
#include "cli/ClassesText.h"
#include "cli/CliError.h"
#include "cli/CloneReport.h"
#include "cli/GitChanges.h"
#include "cli/GitRevision.h"
#include "cli/Inputs.h"
#include "cli/LanguageServer.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/ProjectConfig.h"
#include "cli/ReportFormats.h"
#include "cli/RevisionBaseline.h"
#include "core/Clones.h"
#include "core/Languages.h"
#include "core/Report.h"
#include "core/RuleChoice.h"
#include "core/RunText.h"
#include "core/Settings.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"

namespace twinscope::cli {

std::string OwnProgramPath(const std::string& fallback) {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return fallback;
    return std::string(buffer, static_cast<std::size_t>(n));
}

void CheckSettingsReadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw CliError("cannot read settings file " + Quoted(path) + ": " + std::strerror(errno));
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        throw CliError("cannot read settings file " + Quoted(path) + ": not a file");
}

// The window program's settings file: beside a twinscope program in the
// CLI's own folder, so both programs installed together read one file.
std::optional<std::string> DefaultSettingsFile(const std::string& programPath) {
    const auto slash = programPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
    return LocateSettingsFile(folder + "/twinscope");
}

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

// A progress line on a terminal: rewritten in place, at most ten times a
// second, and wiped when reading is done.
class Progress {
public:
    explicit Progress(Streams& s) : streams_(s) {}
    ~Progress() { Clear(); }
    void Show(int index, int count, const std::string& name) {
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < std::chrono::milliseconds(100) && index + 1 < count)
            return;
        last_ = now;
        shown_ = true;
        std::string text = "\r\033[KReading " + std::to_string(index + 1) + "/" +
                           std::to_string(count) + " " + OneLine(name);
        if (text.size() > 84)
            text = text.substr(0, 84);
        streams_.writeErr(text);
    }
    void Clear() {
        if (shown_)
            streams_.writeErr("\r\033[K");
        shown_ = false;
    }

private:
    Streams& streams_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The reason of a failed write, without the "Cannot write PATH" in front.
std::string ReasonOf(const WriteError& e) {
    const std::string what = e.what();
    const auto colon = what.rfind(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

void WriteReport(const std::string& path, const AnalysisResult& result) {
    ReportInput report;
    report.matchPairs = &result.matchPairs;
    report.detector = result.detector.get();
    if (!result.tranRows.empty())
        report.tranRows = &result.tranRows;
    report.multiFile = result.multiFile;
    report.fileName = result.files.front();
    report.fileList = &result.fileList;
    report.listing = &result.listing;
    report.multiFileRun = result.multiFileRun;
    try {
        WriteFileAtomically(path, [&](const ByteSink& put) { WriteReportLines(report, put); });
    } catch (const WriteError& e) {
        throw CliError("cannot write report " + Quoted(path) + ": " + ReasonOf(e));
    }
}

void WriteBaseline(const std::string& path, const std::string& bytes) {
    try {
        WriteFileAtomically(path, bytes);
    } catch (const WriteError& e) {
        throw CliError("cannot write baseline " + Quoted(path) + ": " + ReasonOf(e));
    }
}

// Millions of lines and strings would take a noticeable part of a run just
// to be freed on the way out; the process's end frees them at once. Builds
// with AddressSanitizer free them, so that its leak check still sees
// everything else (TWINSCOPE_SANITIZED, set by the build).
void KeepUntilExit(AnalysisResult&& result) {
#ifdef TWINSCOPE_SANITIZED
    const AnalysisResult done = std::move(result);
#else
    new AnalysisResult(std::move(result));
#endif
}

// Each -o FORMAT=FILE but those for standard output, replaced atomically as
// the report is; text written to a file has no colours.
void WriteOutputFiles(const Options& options, ReportContext context) {
    TextStyle plain = *context.style;
    plain.color = false;
    context.style = &plain;
    for (const auto& output : options.outputs) {
        if (output.file == "-")
            continue;
        try {
            WriteFileAtomically(output.file, [&](const ByteSink& put) {
                OutputSink sink(put);
                ReportFormatOf(output.format).write(context, sink);
            });
        } catch (const WriteError& e) {
            throw CliError("cannot write report " + Quoted(output.file) + ": " + ReasonOf(e));
        }
    }
}

// The end of the summary line when files were left out as binary.
std::string SkippedText(std::size_t binaryFiles) {
    if (binaryFiles == 0)
        return "";
    return ", " + std::to_string(binaryFiles) +
           (binaryFiles == 1 ? " binary file skipped" : " binary files skipped");
}

// Code scanning services take a few thousand results of a run at most.
constexpr int kDefaultMaxResults = 5000;

int RunChecked(const std::vector<std::string>& args, const std::string& programPath,
               const std::string& version, Streams& streams) {
    const Options options = ParseOptions(WithProjectConfig(args));
    if (options.help) {
        streams.writeOut(HelpText());
        return kExitOk;
    }
    if (options.version) {
        streams.writeOut("twinscope-cli " + version + "\n");
        return kExitOk;
    }
    if (options.lsp)
        return RunLanguageServer(STDIN_FILENO, STDOUT_FILENO, programPath);
    if (options.listLangs) {
        streams.writeOut(LanguageListText());
        return kExitOk;
    }

    // A settings file is in force unless --no-settings or --lang says otherwise;
    // without one, the languages' rules apply.
    StartupSettings settings;
    std::optional<std::string> settingsPath;
    if (!options.noSettings && !options.lang) {
        settingsPath =
            options.settingsFile ? options.settingsFile : DefaultSettingsFile(programPath);
        if (settingsPath) {
            CheckSettingsReadable(*settingsPath);
            ReadSettings(*settingsPath, settings);
        }
    }
    const int threshold =
        options.threshold ? *options.threshold : (settings.threshold >= 2 ? settings.threshold : 5);

    const bool matchesOnly = options.format == OutputFormat::Matches;
    bool wantClasses = ReportFormatOf(options.format).needsClasses || options.baseline ||
                       options.baselineRef || options.writeBaseline ||
                       options.failAbove.has_value();
    bool wantPairs = NeedsPairs(ReportFormatOf(options.format), options.withPairs) ||
                     options.reportFile.has_value();
    for (const auto& output : options.outputs) {
        wantClasses = wantClasses || ReportFormatOf(output.format).needsClasses;
        wantPairs = wantPairs || NeedsPairs(ReportFormatOf(output.format), options.withPairs);
    }

    const auto started = std::chrono::steady_clock::now();
    InputRequest request;
    request.paths = options.paths;
    request.includes = options.includes;  // none: the files of the table of languages
    request.excludes = options.excludes;
    request.useGit = !options.noGit;
    request.filesFrom = options.filesFrom;
    request.nulSeparated = options.nulSeparated;
    request.note = [&](const std::string& text) {
        streams.writeErr("twinscope-cli: note: " + OneLine(text) + "\n");
    };
    // One thread count for the whole run: probing the inputs, reading,
    // translating, classing and scanning in the engine, and the CLI's own
    // per-file steps.
    request.jobs = options.jobs.value_or(HardwareJobs());
    const InputFiles inputs = ExpandInputs(request);
    if (options.reportFile)
        CheckOutputFileIsNoInput("report", *options.reportFile, inputs.files, settingsPath);
    if (options.writeBaseline)
        CheckOutputFileIsNoInput("baseline", *options.writeBaseline, inputs.files, settingsPath);
    for (const auto& output : options.outputs) {
        if (output.file != "-")
            CheckOutputFileIsNoInput("report", output.file, inputs.files, settingsPath);
    }
    RuleChoice rules = ChooseRules(settingsPath ? &settings : nullptr, options.lang, inputs.files);
    const int minTokens = options.minTokens.value_or(kDefaultMinTokens);
    BaselineKey key;
    key.threshold = threshold;
    key.rules = rules.key + (options.noIgnoreMarkers ? "+no-ignore-markers" : "");
    key.shape = options.shape;
    key.minTokens = minTokens;
    // Read before the analysis, so that a missing or broken baseline fails at once.
    std::optional<Baseline> baseline;
    std::string baselineName = options.baseline.value_or("");
    if (options.baselineRef && !options.baseline) {
        RevisionRun revision{*options.baselineRef,
                             programPath,
                             version,
                             options.paths,
                             AnalysisOptions(options, settingsPath, threshold, minTokens),
                             key};
        baseline = BaselineOfRevision(revision);
        baselineName = "the tree at " + *options.baselineRef;
    } else if (options.baseline && options.baselineRef) {
        baseline = ParseBaseline(
            FileAtRevision(*options.baselineRef, *options.baseline, kMaxBaselineBytes),
            *options.baselineRef + ":" + *options.baseline);
    } else if (options.baseline) {
        baseline = ReadBaseline(*options.baseline);
    }
    if (baseline) {
        if (const std::string note = BaselineNote(*baseline, baselineName); !note.empty())
            streams.writeErr("twinscope-cli: note: " + OneLine(note) + "\n");
    }

    // Asked of git before the analysis, so that a bad revision fails at once.
    std::optional<std::vector<std::string>> changedFiles;
    if (options.changedSince || options.staged) {
        if (matchesOnly)
            throw CliError(std::string("option '") +
                           (options.staged ? "--staged" : "--changed-since") +
                           "' keeps clone classes; '--format matches' lists match lines");
        changedFiles = ChangedFiles(options.changedSince);
    }

    AnalysisRequest in;
    in.files = inputs.files;
    in.multiFileRun = inputs.multiFileRun;
    in.threshold = threshold;
    in.rules = rules;
    in.matchLines = wantPairs;
    in.cloneClasses = wantClasses;
    in.ignoreMarkers = !options.noIgnoreMarkers;
    in.shape = options.shape;
    in.minTokens = minTokens;
    in.jobs = request.jobs;
    Progress progress(streams);
    if (streams.errIsTerminal && !options.quiet && inputs.files.size() > 1) {
        in.progress = [&](int i, int n) {
            progress.Show(i, n, in.files[static_cast<std::size_t>(i)]);
        };
    }
    AnalysisResult result =
        AnalyseOrFail(in, [&](const std::string& line) { streams.writeErr(line + "\n"); });
    progress.Clear();

    if (baseline)
        MarkKnown(*baseline, baselineName, key, result.classes, result.files);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);

    if (options.reportFile)
        WriteReport(*options.reportFile, result);
    if (options.writeBaseline)
        WriteBaseline(*options.writeBaseline,
                      BaselineText(version, key, result.classes, result.files));
    // A baseline holds every class; what is listed and gated is what the
    // change touches.
    if (changedFiles)
        KeepClassesInFiles(result.classes, FilesAmong(result.files, *changedFiles));

    TextStyle style;
    style.color =
        options.color != ColorChoice::Never && streams.outIsTerminal && !streams.noColorEnv;
    style.baselineUsed = baseline.has_value();
    style.shape = options.shape;
    style.codeLines = options.showCode;
    CloneReport ci;
    ci.files = &result.files;
    ci.classes = &result.classes;
    ci.baselineUsed = style.baselineUsed;
    ci.version = version;
    RunInfo run;
    run.inputs = options.paths;
    run.binarySkipped = inputs.binarySkipped;
    run.threshold = threshold;
    run.baselineUsed = style.baselineUsed;
    run.shape = options.shape;
    run.withPairs = options.withPairs;
    for (const auto& f : rules.fileRules)
        run.fileRules.push_back(f.name);
    ci.maxResults = static_cast<std::size_t>(options.maxResults.value_or(kDefaultMaxResults));
    ReportContext context;
    context.result = &result;
    context.run = &run;
    context.style = &style;
    context.clones = &ci;
    context.note = request.note;
    WriteOutputFiles(options, context);
    {
        OutputSink sink(streams.writeOut);
        ReportFormatOf(options.format).write(context, sink);
    }
    if (options.verbose) {
        for (std::size_t i = 0; i < inputs.files.size(); ++i)
            streams.writeErr(OneLine(inputs.files[i]) + ": " + run.fileRules[i] + "\n");
        for (const auto& name : inputs.binarySkipped)
            streams.writeErr(OneLine(name) + ": skipped, looks binary\n");
        for (const auto& repeat : inputs.repeated) {
            streams.writeErr(OneLine(repeat.name) + ": skipped, the same file as " +
                             Quoted(repeat.first) + "\n");
        }
    }
    if (result.stop.reason == StopReason::NoExecutableLines) {
        streams.writeErr("twinscope-cli: no executable lines remain in " + ListingSubject(result) +
                         " after comment removal; no duplicates listed\n");
    }
    if (!options.quiet) {
        const auto ms = static_cast<std::uint32_t>(elapsed.count());
        streams.writeErr((matchesOnly ? StatusText(result.listing.Count(), ms)
                                      : SummaryText(result, ms, style.baselineUsed)) +
                         SkippedText(inputs.binarySkipped.size()) + "\n");
    }
    const auto isNew = [](const CloneClassPlaces& c) { return IsNewToBaseline(c); };
    const bool gateTripped =
        (options.failAbove && result.figures.Percent() > *options.failAbove) ||
        (options.failOnDuplicates &&
         (!wantClasses ? !result.matchPairs.empty()
                       : std::any_of(result.classes.begin(), result.classes.end(), isNew)));
    KeepUntilExit(std::move(result));
    return gateTripped ? kExitDuplicates : kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& programPath,
        const std::string& version, Streams& streams) {
    std::string failure;
    try {
        return RunChecked(args, programPath, version, streams);
    } catch (const CliError& e) {
        failure = e.what();
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Engine messages may quote file names or text: they stay on one line too.
    streams.writeErr("twinscope-cli: " + OneLine(failure) + "\n");
    return kExitError;
}

}  // namespace twinscope::cli
