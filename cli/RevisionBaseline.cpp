#include "cli/RevisionBaseline.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/CliError.h"
#include "cli/TarExtract.h"
#include "core/ChildProcess.h"
#include "core/GitProcess.h"

namespace twinscope::cli {

namespace fs = std::filesystem;

std::vector<std::string> AnalysisOptions(const Options& options,
                                         const std::optional<std::string>& settingsPath,
                                         int threshold, int minTokens) {
    std::vector<std::string> args{"-t", std::to_string(threshold), "--min-tokens",
                                  std::to_string(minTokens)};
    if (settingsPath) {
        args.insert(args.end(), {"--settings", fs::absolute(*settingsPath).string()});
    } else if (options.lang) {
        args.insert(args.end(), {"--lang", *options.lang});
    } else {
        args.emplace_back("--no-settings");
    }
    if (options.shape)
        args.emplace_back("--shape");
    if (options.tokens)
        args.emplace_back("--tokens");
    if (options.maxGap)
        args.insert(args.end(), {"--max-gap", std::to_string(*options.maxGap)});
    if (options.noIgnoreMarkers)
        args.emplace_back("--no-ignore-markers");
    if (options.keepImports)
        args.emplace_back("--keep-imports");
    if (options.jobs)
        args.insert(args.end(), {"-j", std::to_string(*options.jobs)});
    for (const auto& pattern : options.includes)
        args.push_back("--include=" + pattern);
    for (const auto& pattern : options.excludes)
        args.push_back("--exclude=" + pattern);
    return args;
}

namespace {

// What the signal handler shares with the rest: which signal came, and the
// child to pass it on to. Both fit a sig_atomic_t (pid_t is an int here).
volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gChild = 0;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));

extern "C" void OnSignal(int signal) {
    gSignal = signal;
    if (const pid_t child = gChild; child > 0)
        ::kill(child, signal);
}

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

// A private folder (mode 0700) below $TMPDIR, removed with what it holds
// when this ends. Meanwhile SIGINT, SIGTERM and SIGHUP are caught, unless
// they were ignored: the handler only notes the signal and passes it on to
// the running child, whose end wakes up the wait; the work stops at the
// next check (ThrowIfSignalled), and once the folder is gone the signal is
// raised again with the handlers of before, so that it ends the process as
// it would have.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& subject) {
        gSignal = 0;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler == SIG_IGN)
                continue;
            struct sigaction catcher {};
            catcher.sa_handler = OnSignal;
            sigemptyset(&catcher.sa_mask);
            ::sigaction(kSignals[i], &catcher, nullptr);
            caught_[i] = true;
        }
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        std::string pattern = base + "/twinscope-baseline-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int error = errno;
            Restore();
            throw CliError(subject + "cannot make a folder in " + Quoted(base) + ": " +
                           std::strerror(error));
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
        Restore();
        if (const int signal = gSignal; signal != 0)
            ::raise(signal);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    void Restore() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            if (caught_[i])
                ::sigaction(kSignals[i], &old_[i], nullptr);
        }
    }
    std::array<struct sigaction, kSignals.size()> old_{};
    std::array<bool, kSignals.size()> caught_{};
    std::string path_;
};

void ThrowIfSignalled() {
    if (gSignal != 0)
        throw CliError("interrupted");
}

ChildControl Interruptible() {
    ChildControl control;
    // A signal that came before the handler could know the child is passed
    // on here; one that comes after finds it in gChild. Either way the child
    // ends and its pipes close, which ends the wait.
    control.onPid = [](pid_t pid) {
        gChild = pid;
        if (const int signal = gSignal; signal != 0 && pid > 0)
            ::kill(pid, signal);
    };
    control.stop = [] { return gSignal != 0; };
    return control;
}

class Revision {
public:
    explicit Revision(const std::string& ref)
        : subject_("cannot analyse the tree at " + Quoted(ref) + ": ") {}
    const std::string& Subject() const { return subject_; }

    ChildRun Git(std::vector<std::string> args, std::size_t maxOutput,
                 const ChildControl& control = {}) const {
        // Where the child runs is where git works, as -C says it.
        ChildControl here = control;
        const std::string directory = std::exchange(here.workingDirectory, {});
        args.insert(args.begin(), "--literal-pathspecs");
        ChildRun run = RunGitIn(directory, args, maxOutput, here);
        ThrowIfSignalled();
        if (run.spawnError != 0)
            throw CliError(subject_ + ChildFailure(run, "git"));
        if (run.outputTooLarge)
            throw CliError(subject_ + "git wrote more than " + std::to_string(maxOutput) +
                           " bytes");
        return run;
    }
    ChildRun GitOrFail(std::vector<std::string> args, std::size_t maxOutput,
                       const ChildControl& control = {}) const {
        ChildRun run = Git(std::move(args), maxOutput, control);
        if (run.exitStatus != 0)
            throw CliError(subject_ + ChildFailure(run, "git"));
        return run;
    }

private:
    std::string subject_;
};

constexpr std::size_t kSmallOutput = 1 << 16;
constexpr std::size_t kMaxArchiveBytes = std::size_t{8} << 30;

// A PATH as the revision's tree names it, from the top of the work tree;
// nullopt for one outside it.
std::optional<std::string> FromTop(const std::string& path, const fs::path& top,
                                   const std::string& prefix) {
    fs::path rel;
    if (fs::path(path).is_absolute()) {
        std::error_code ec;
        rel = fs::weakly_canonical(path, ec).lexically_relative(top);
        if (ec)
            return std::nullopt;
    } else {
        rel = (fs::path(prefix) / path).lexically_normal();
    }
    std::string text = rel.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    if (text.empty())
        text = ".";
    if (text == ".." || text.starts_with("../"))
        return std::nullopt;
    return text;
}

// A PATH of the run and the name the revision's analysis gives it.
struct PathPair {
    std::string given;
    std::string child;
};

}  // namespace

Baseline BaselineOfRevision(const RevisionRun& run) {
    const std::string& ref = run.ref;
    if (ref.empty() || ref[0] == '-' || ref.find(':') != std::string::npos)
        throw CliError("bad revision " + Quoted(ref) + " for --baseline-ref");
    const Revision git(ref);
    const std::string name = ref + ":";  // how the baseline is named in messages

    // Where the work tree is, and which commit the revision names right now.
    const ChildRun where = git.Git({"rev-parse", "--show-toplevel", "--show-prefix"}, kSmallOutput);
    if (where.exitStatus != 0)
        throw CliError(git.Subject() + "not in a git work tree");
    const std::size_t eol = where.out.find('\n');
    const fs::path top = where.out.substr(0, eol);
    std::string prefix = eol == std::string::npos ? "" : where.out.substr(eol + 1);
    prefix = prefix.substr(0, prefix.find('\n'));
    const ChildRun commit = git.Git(
        {"rev-parse", "--verify", "--quiet", "--end-of-options", ref + "^{commit}"}, kSmallOutput);
    if (commit.exitStatus != 0)
        throw CliError(git.Subject() + "unknown revision");
    const std::string id = commit.out.substr(0, commit.out.find('\n'));

    // The PATHs that the revision holds, as files or folders; the others
    // (new since, outside the work tree, a submodule) add nothing.
    std::vector<std::string> fromTop;
    std::vector<PathPair> paths;
    for (const auto& path : run.paths) {
        const auto rel = FromTop(path, top, prefix);
        if (!rel)
            continue;
        const ChildRun type =
            git.Git({"cat-file", "-t", id + ":" + (*rel == "." ? "" : *rel)}, kSmallOutput);
        if (type.exitStatus != 0 || (type.out != "blob\n" && type.out != "tree\n"))
            continue;
        fromTop.push_back(*rel);
        paths.push_back({path, path});
    }

    Baseline baseline;
    {
        const ScratchFolder folder(git.Subject());
        const fs::path tree = fs::path(folder.Path()) / "tree";
        std::vector<std::string> childPaths;
        if (!paths.empty()) {
            std::error_code ec;
            if (!fs::create_directory(tree, ec))
                throw CliError(git.Subject() + "cannot make " + Quoted(tree.string()) + ": " +
                               ec.message());
            const int treeFd = ::open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (treeFd < 0)
                throw CliError(git.Subject() + "cannot open " + Quoted(tree.string()) + ": " +
                               std::strerror(errno));
            std::vector<std::string> archive{"archive", "--format=tar", id, "--"};
            archive.insert(archive.end(), fromTop.begin(), fromTop.end());
            try {
                TarExtractor tar(treeFd);
                ChildControl control = Interruptible();
                control.workingDirectory = top.string();
                control.onOutput = [&](std::string_view bytes) {
                    ThrowIfSignalled();
                    tar.Feed(bytes);
                };
                git.GitOrFail(archive, kMaxArchiveBytes, control);
                tar.Finish();
            } catch (const CliError& e) {
                ::close(treeFd);
                ThrowIfSignalled();
                const std::string what = e.what();
                throw CliError(what.starts_with(git.Subject()) ? what : git.Subject() + what);
            }
            ::close(treeFd);
        }
        // The analysis starts where the working directory lies in the tree,
        // so that relative PATHs name its files as the work tree's run does;
        // an absolute one is named in the tree and renamed afterwards.
        const fs::path start = tree / prefix;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (fs::path(paths[i].given).is_absolute()) {
                paths[i].child = (tree / fromTop[i]).lexically_normal().string();
                if (paths[i].given.ends_with('/') && !paths[i].child.ends_with('/'))
                    paths[i].child += '/';
            }
            std::error_code ec;
            if (fs::exists(start / paths[i].child, ec))
                childPaths.push_back(paths[i].child);
        }
        const std::string written = folder.Path() + "/baseline.json";
        std::string failure;
        if (!childPaths.empty()) {
            std::error_code ec;
            fs::create_directories(start, ec);
            std::vector<std::string> args{run.program, "-q", "--no-config", "--no-git"};
            args.insert(args.end(), run.options.begin(), run.options.end());
            args.insert(args.end(), {"--write-baseline", written, "--"});
            args.insert(args.end(), childPaths.begin(), childPaths.end());
            ChildControl control = Interruptible();
            control.workingDirectory = start.string();
            const ChildRun analysis = RunChild(args, kSmallOutput, {}, control);
            ThrowIfSignalled();
            if (analysis.spawnError != 0)
                throw CliError(git.Subject() + "cannot run " + Quoted(run.program) + ": " +
                               std::strerror(analysis.spawnError));
            if (analysis.exitStatus != 0)
                failure = ChildFailure(analysis, "twinscope-cli");
        }
        // A tree too small to compare holds no duplicates: the baseline is
        // empty, as for a tree without the PATHs.
        if (childPaths.empty() || failure.ends_with("nothing to compare")) {
            baseline = ParseBaseline(BaselineText(run.version, run.key, {}, {}), name);
        } else if (!failure.empty()) {
            throw CliError(git.Subject() + failure);
        } else {
            baseline = ReadBaseline(written);
        }
        ThrowIfSignalled();
    }
    for (auto& file : baseline.files) {
        for (const auto& path : paths) {
            const std::string& child = path.child;
            const bool below =
                file.starts_with(child) &&
                (file.size() == child.size() || child.ends_with('/') || file[child.size()] == '/');
            if (child != path.given && below) {
                file = path.given + file.substr(path.child.size());
                break;
            }
        }
    }
    return baseline;
}

}  // namespace twinscope::cli
