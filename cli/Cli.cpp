#include "Cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "Analysis.h"
#include "CliError.h"
#include "Errors.h"
#include "Inputs.h"
#include "Options.h"
#include "Output.h"
#include "Report.h"
#include "RunText.h"
#include "Settings.h"

namespace twinscope::cli {

std::string OwnProgramPath(const std::string& fallback) {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return fallback;
    return std::string(buffer, static_cast<std::size_t>(n));
}

namespace {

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

// Replacing a file under analysis, or the settings file, by the report would
// lose it; the same file is recognised through any path or link that reaches it.
// So would replacing the file that standard output or error goes to
// (/dev/stdout redirected to a file), or writing the report into their pipe;
// a terminal or /dev/null loses nothing and is written in place.
void CheckReportIsNoInput(const std::string& report, const std::vector<std::string>& files,
                          const std::optional<std::string>& settingsFile) {
    struct stat target {};
    if (::stat(report.c_str(), &target) != 0)
        return;  // a new file, or one that fails later with its own reason
    for (const auto& [fd, name] : {std::pair{STDOUT_FILENO, "the standard output"},
                                   std::pair{STDERR_FILENO, "the standard error"}}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev &&
            stream.st_ino == target.st_ino && !S_ISCHR(target.st_mode)) {
            throw CliError("cannot write report " + Quoted(report) + ": it is " + name);
        }
    }
    auto same = [&](const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
               st.st_ino == target.st_ino;
    };
    for (const auto& file : files) {
        if (same(file)) {
            throw CliError("cannot write report " + Quoted(report) +
                           ": it is one of the input files");
        }
    }
    if (settingsFile && same(*settingsFile))
        throw CliError("cannot write report " + Quoted(report) + ": it is the settings file");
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

int RunChecked(const std::vector<std::string>& args, const std::string& programPath,
               const std::string& version, Streams& streams) {
    const Options options = ParseOptions(args);
    if (options.help) {
        streams.writeOut(HelpText());
        return kExitOk;
    }
    if (options.version) {
        streams.writeOut("twinscope-cli " + version + "\n");
        return kExitOk;
    }

    StartupSettings settings;
    std::optional<std::string> settingsPath;
    if (!options.noSettings) {
        settingsPath =
            options.settingsFile ? options.settingsFile : DefaultSettingsFile(programPath);
        if (settingsPath) {
            CheckSettingsReadable(*settingsPath);
            ReadSettings(*settingsPath, settings);
        }
    }
    const int threshold =
        options.threshold ? *options.threshold : (settings.threshold >= 2 ? settings.threshold : 5);

    const auto started = std::chrono::steady_clock::now();
    const InputFiles inputs =
        ExpandInputs(options.paths, options.includes.empty() ? DefaultIncludes() : options.includes,
                     options.excludes);
    if (options.reportFile)
        CheckReportIsNoInput(*options.reportFile, inputs.files, settingsPath);

    AnalysisInput in;
    in.files = inputs.files;
    in.multiFileRun = inputs.multiFileRun;
    in.threshold = threshold;
    in.settings = &settings;
    Progress progress(streams);
    if (streams.errIsTerminal && !options.quiet && inputs.files.size() > 1) {
        in.progress = [&](int i, int n) {
            progress.Show(i, n, in.files[static_cast<std::size_t>(i)]);
        };
    }
    AnalysisResult result = Analyse(in);
    progress.Clear();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);

    if (options.reportFile) {
        ReportInput report;
        report.matchLines = &result.matchLines;
        report.multiFile = result.multiFile;
        report.fileName = inputs.files.front();
        report.fileList = &result.fileList;
        report.listing = &result.listing;
        report.multiFileRun = result.multiFileRun;
        try {
            WriteFileAtomically(*options.reportFile,
                                [&](const ByteSink& put) { WriteReportLines(report, put); });
        } catch (const WriteError& e) {
            throw CliError("cannot write report " + Quoted(*options.reportFile) + ": " + [&] {
                const std::string what = e.what();
                const auto colon = what.rfind(": ");
                return colon == std::string::npos ? what : what.substr(colon + 2);
            }());
        }
    }

    {
        OutputSink sink(streams.writeOut);
        if (options.format == OutputFormat::Json) {
            JsonOutput(result, options.paths, threshold, sink);
        } else {
            TextOutput(result, sink);
        }
    }
    if (result.noExecutableLines) {
        streams.writeErr("twinscope-cli: no executable lines remain in " + ListingSubject(result) +
                         " after comment removal; no duplicates listed\n");
    }
    if (!options.quiet) {
        const auto ms = static_cast<std::uint32_t>(elapsed.count());
        streams.writeErr(StatusText(result.listing.Count(), ms) + "\n");
    }
    if (options.failOnDuplicates && !result.matchLines.empty())
        return kExitDuplicates;
    return kExitOk;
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
