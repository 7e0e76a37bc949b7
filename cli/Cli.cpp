/*
 * Runs the command line program from its arguments to its exit code. Run catches what RunChecked
 * throws; RunChecked answers the simple requests or starts a server, and otherwise hands a plan to
 * ExecutePlan. That analyses, marks classes against the baseline, writes the files and then
 * standard output, and last decides whether the fail rules trip. The steps share one
 * AnalysisResult, which the reports point into, so it must stay in place until the last of them is
 * written.
 */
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
#include "cli/Inputs.h"
#include "cli/LanguageServer.h"
#include "cli/McpServer.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/ProjectConfig.h"
#include "cli/ReportFormats.h"
#include "cli/RunPlan.h"
#include "core/Clones.h"
#include "core/Languages.h"
#include "core/Report.h"
#include "core/RunText.h"
#include "core/Settings.h"
#include "core/WalkSkips.h"
#include "engine/Errors.h"

namespace twinscope::cli {

std::string OwnProgramPath(const std::string& fallback) {
    char buffer[PATH_MAX + 1];
    // readlink adds no terminating zero, so the string is built from the returned length. A result
    // of 0 or less gives the fallback.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return fallback;
    return std::string(buffer, static_cast<std::size_t>(n));
}

void CheckSettingsReadable(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the check
    // below then turns it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw CliError("cannot read settings file " + Quoted(path) + ": " + std::strerror(errno));
    }
    struct stat st {};
    // A directory opens for reading without an error, so a successful open alone does not prove
    // that this is a plain file.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        throw CliError("cannot read settings file " + Quoted(path) + ": not a file");
}

// The window program's settings file: beside a twinscope program in the
// CLI's own folder, so both programs installed together read one file.
std::optional<std::string> DefaultSettingsFile(const std::string& programPath) {
    // A program directly under the root gives an empty folder, which still joins to "/twinscope";
    // a path without a slash looks in the current directory.
    const auto slash = programPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
    return LocateSettingsFile(folder + "/twinscope");
}

namespace {

// A progress line on a terminal: rewritten in place, at most ten times a
// second, and wiped when reading is done.
class Progress {
public:
    explicit Progress(Streams& s) : streams_(s) {}
    // Also wipes the line when an exception leaves ExecutePlan, so the error that Run writes
    // starts on an empty line.
    ~Progress() { Clear(); }
    void Show(int index, int count, const std::string& name) {
        const auto now = std::chrono::steady_clock::now();
        // The first call is let through because shown_ is still false, and the last file is let
        // through whatever the time, so the count ends at its total.
        if (shown_ && now - last_ < std::chrono::milliseconds(100) && index + 1 < count)
            return;
        last_ = now;
        shown_ = true;
        std::string text = "\r\033[KReading " + std::to_string(index + 1) + "/" +
                           std::to_string(count) + " " + OneLine(name);
        // The carriage return and the erase sequence take 4 of these 84 bytes, which leaves 80 for
        // the text and keeps it from wrapping on a terminal of that width. A wrapped line could
        // not be rewritten in place.
        if (text.size() > 84)
            text = text.substr(0, 84);
        streams_.writeErr(text);
    }
    void Clear() {
        // Does nothing when no line is up, so the explicit call after the analysis and the one
        // from the destructor can both happen.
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
    // The last ": " is taken because the path may hold one too: "Cannot write a: b.txt: Permission
    // denied" gives "Permission denied".
    const auto colon = what.rfind(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// The ReportInput mostly points into result, which must outlive the write. The result needs at
// least one file, since the first one names the report.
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
    report.rows = &result.rows;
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
    // Never deleted, on purpose. The result is moved from here, so everything that reads it has to
    // come before this call.
    new AnalysisResult(std::move(result));
#endif
}

// Each -o FORMAT=FILE but those for standard output, replaced atomically as
// the report is; text written to a file has no colours.
void WriteOutputFiles(const std::vector<Options::ExtraOutput>& outputs, ReportContext context) {
    // The context came by value, so pointing it at this copy leaves the caller's style, and its
    // colours on standard output, as they were. The copy has to live until the loop ends.
    TextStyle plain = *context.style;
    plain.color = false;
    context.style = &plain;
    for (const auto& output : outputs) {
        // ExecutePlan writes standard output itself, after these files, in the plan's format.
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

// The end of the summary line when files were left out as binary, as links
// out of their directory or as no plain files.
std::string SkippedText(const InputFiles& inputs) {
    std::string text;
    // Each part brings its own leading comma because the text is appended to a finished summary;
    // with nothing skipped it stays empty.
    const auto add = [&text](WalkSkip kind, std::size_t count) {
        if (count > 0)
            text += ", " + SkippedCountText(kind, count);
    };
    add(WalkSkip::Binary, inputs.binarySkipped.size());
    add(WalkSkip::LinkOutside, inputs.linksOutside.size());
    add(WalkSkip::Special, inputs.specialSkipped.size());
    return text;
}

// Analyses as planned, writes the outputs and says whether the fail rules
// trip.
int ExecutePlan(RunPlan& plan, const std::string& version, Streams& streams) {
    const InputFiles& inputs = plan.analysis.inputs;
    AnalysisRequest& in = plan.analysis.request;
    Progress progress(streams);
    if (plan.showProgress) {
        in.progress = [&](int i, int n) {
            progress.Show(i, n, in.files[static_cast<std::size_t>(i)]);
        };
    }
    // Stays empty on a quiet run.
    std::function<void(const std::string&)> warn;
    if (!plan.quiet)
        warn = [&](const std::string& line) { streams.writeErr(line + "\n"); };
    AnalysisResult result = AnalyseOrFail(in, warn);
    // Must come before the other writes to standard error, or they would continue on the progress
    // line.
    progress.Clear();

    // Sets the marks that the outputs and the fail rule read, so it runs before all of them. It
    // also comes before the classes are narrowed to the changed files.
    if (plan.baseline)
        MarkKnown(*plan.baseline, plan.baselineName, plan.key, result.classes, result.files);
    // Taken before any output is written, so the time in the summary leaves out the writing.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - plan.started);

    if (plan.reportFile)
        WriteReport(*plan.reportFile, result);
    if (plan.baselineFile)
        WriteBaseline(*plan.baselineFile,
                      BaselineText(version, plan.key, result.classes, result.files));
    // A baseline holds every class; what is listed and gated is what the
    // change touches.
    if (plan.changedFiles)
        KeepClassesInFiles(result.classes, FilesAmong(result.files, *plan.changedFiles));

    // Holds pointers to the files and classes of result; neither may be moved or replaced while
    // the context is in use.
    CloneReport ci;
    ci.files = &result.files;
    ci.classes = &result.classes;
    ci.baselineUsed = plan.style.baselineUsed;
    ci.version = version;
    ci.maxResults = plan.maxResults;
    ReportContext context;
    context.result = &result;
    context.run = &plan.run;
    context.style = &plan.style;
    context.clones = &ci;
    context.note = plan.note;
    WriteOutputFiles(plan.outputs, context);
    {
        // The block ends the sink's life before the messages below go to standard error.
        OutputSink sink(streams.writeOut);
        ReportFormatOf(plan.format).write(context, sink);
    }
    if (plan.verbose) {
        // The rules are matched to the files by index, so fileRules needs an entry for each input
        // file in the same order.
        for (std::size_t i = 0; i < inputs.files.size(); ++i)
            streams.writeErr(OneLine(inputs.files[i]) + ": " + plan.run.fileRules[i] + "\n");
        for (const auto& name : inputs.binarySkipped)
            streams.writeErr(OneLine(name) + ": skipped, looks binary\n");
        for (const auto& name : inputs.linksOutside) {
            streams.writeErr(
                OneLine(name) +
                ": skipped, a link to a file outside the tree (--follow-links reads it)\n");
        }
        for (const auto& name : inputs.specialSkipped) {
            streams.writeErr(OneLine(name) +
                             ": skipped, a device, FIFO, socket or file of /proc or /sys\n");
        }
        for (const auto& repeat : inputs.repeated) {
            streams.writeErr(OneLine(repeat.name) + ": skipped, the same file as " +
                             Quoted(repeat.first) + "\n");
        }
    }
    if (result.figures.gapsNotJoined && plan.note) {
        plan.note(
            "copies with gaps were not joined: nearly every short run repeats "
            "everywhere in this input (--max-gap 0 leaves the join out)");
    }
    // Only a message: the summary still follows, and the exit code is still left to the fail
    // rules.
    if (result.stop.reason == StopReason::NoExecutableLines) {
        streams.writeErr("twinscope-cli: no executable lines remain in " + ListingSubject(result) +
                         " after comment removal; no duplicates listed\n");
    }
    if (!plan.quiet) {
        const auto ms = static_cast<std::uint32_t>(elapsed.count());
        streams.writeErr((plan.matchesOnly ? StatusText(result.listing.Count(), ms)
                                           : SummaryText(result, ms, plan.style.baselineUsed)) +
                         SkippedText(inputs) + "\n");
    }
    const auto isNew = [](const CloneClassPlaces& c) { return IsNewToBaseline(c); };
    // The limit itself passes: with a limit of 5, a share of 5.0 does not trip and 5.1 does. The
    // share comes from the figures, which narrowing the classes to changed files does not touch,
    // while the duplicates rule sees only the classes that were kept. Without clone classes, a
    // single match pair is enough for it.
    const bool gateTripped =
        (plan.fail.above && result.figures.Percent() > *plan.fail.above) ||
        (plan.fail.onDuplicates &&
         (!in.cloneClasses ? !result.matchPairs.empty()
                           : std::any_of(result.classes.begin(), result.classes.end(), isNew)));
    // The gate is worked out above because result is empty of use after this move.
    KeepUntilExit(std::move(result));
    return gateTripped ? kExitDuplicates : kExitOk;
}

int RunChecked(const std::vector<std::string>& args, const std::string& programPath,
               const std::string& version, Streams& streams) {
    // The project configuration is merged into the arguments before they are parsed, so an error
    // in either is thrown from here, even when help was asked for.
    const Options options = ParseOptions(WithProjectConfig(args));
    if (options.help) {
        streams.writeOut(HelpText());
        return kExitOk;
    }
    if (options.version) {
        streams.writeOut("twinscope-cli " + version + "\n");
        return kExitOk;
    }
    // The order of these checks settles which request wins when several are given: help, version,
    // language server, MCP server, then the language list. No analysis is planned for any of them.
    if (options.lsp)
        return RunLanguageServer(STDIN_FILENO, STDOUT_FILENO, programPath);
    if (options.mcp)
        return RunMcpServer(STDIN_FILENO, STDOUT_FILENO, McpSetupOf(options, programPath), version);
    if (options.listLangs) {
        streams.writeOut(LanguageListText());
        return kExitOk;
    }
    RunPlan plan = PlanRun(options, programPath, version, streams);
    return ExecutePlan(plan, version, streams);
}

}  // namespace

// Turns each standard exception into one line on standard error and kExitError, which keeps a
// failed run apart from one whose fail rules tripped. The handler for bad_alloc has to stand
// before the one for std::exception, its base class, or the plain "out of memory" would never be
// used.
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
