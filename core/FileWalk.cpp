#include "core/FileWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/BinaryCheck.h"
#include "core/GitFiles.h"
#include "core/MessageText.h"
#include "engine/EngineJobs.h"
#include "engine/SourceLanguages.h"

namespace twinscope {

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath) {
    for (const auto& p : patterns) {
        const std::string& subject = p.find('/') == std::string::npos ? name : relativePath;
        if (::fnmatch(p.c_str(), subject.c_str(), 0) == 0)
            return true;
    }
    return false;
}

namespace {

// Ends the walk: WalkFiles hands the issue back as its error.
struct WalkStop {
    WalkIssue issue;
};

[[noreturn]] void Stop(WalkIssue::Kind kind, const std::string& path, std::string message) {
    throw WalkStop{{kind, path, std::move(message)}};
}

[[noreturn]] void StopUnreadable(const std::string& path, std::string message) {
    Stop(WalkIssue::Kind::Unreadable, path, std::move(message));
}

// Ends the walk: the request's cancelled hook said so.
struct WalkCancelled {};

// The request's cancelled hook, asked at every step of the walk.
struct CancelCheck {
    const std::function<bool()>& cancelled;

    bool Asked() const { return cancelled && cancelled(); }
    void StopIfAsked() const {
        if (Asked())
            throw WalkCancelled{};
    }
};

// What opening a file to be read tells: which file it is, whether its start
// looks binary, or why it cannot be read.
struct FileProbe {
    dev_t device = 0;
    ino_t inode = 0;
    bool binary = false;
    bool vanished = false;  // no such file (any more)
    std::string failure;    // the message; empty when the file can be read
};

// Opening tells "cannot read" apart from "missing" before any work is done,
// so the run fails early with the system's reason. With readStart, the
// first kBinaryCheckBytes are read for the binary check.
FileProbe ProbeFile(const std::string& path, bool readStart) {
    FileProbe probe;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        probe.vanished = errno == ENOENT;
        probe.failure = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
        return probe;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        probe.failure = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        // Replaced since it was listed: a FIFO, say, whose reading might never end.
        probe.failure = "cannot open " + Quoted(path) + ": not a regular file or directory";
    } else {
        probe.device = st.st_dev;
        probe.inode = st.st_ino;
    }
    if (probe.failure.empty() && readStart) {
        std::array<char, kBinaryCheckBytes> start{};
        // A file's size spares the read that would find its end; files of
        // /proc show size 0 and are read to their end or the limit.
        const std::size_t want = st.st_size > 0
                                     ? std::min(start.size(), static_cast<std::size_t>(st.st_size))
                                     : start.size();
        std::size_t size = 0;
        while (size < want) {
            const ssize_t got = ::read(fd, start.data() + size, start.size() - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                probe.failure = "cannot read " + Quoted(path) + ": " + std::strerror(errno);
            if (got <= 0)
                break;
            size += static_cast<std::size_t>(got);
        }
        probe.binary = LooksBinary(std::string_view(start.data(), size));
    }
    ::close(fd);
    return probe;
}

// How a file came to be read, which decides what a binary one does.
enum class Origin {
    Alone,  // the one PATH of a single-file run: the analysis checks it as Load does
    Named,  // a PATH argument among several: refused when binary
    Found,  // from a directory or a list: skipped when binary
};

// A file to read, as the PATHs, directories and lists gave it.
struct Candidate {
    std::string path;
    Origin origin;
};

// Probes every candidate; a long list on up to jobs threads, since each
// probe waits mostly for the system. Once cancel says so the probes left
// are passed over, and the walk stops.
std::vector<FileProbe> ProbeAll(const std::vector<Candidate>& candidates, int jobs,
                                const CancelCheck& cancel) {
    constexpr std::size_t kPiece = 256;
    std::vector<FileProbe> probes(candidates.size());
    const auto pieces = static_cast<int>((candidates.size() + kPiece - 1) / kPiece);
    std::atomic<bool> givenUp{false};
    RunOnJobs(pieces, jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(candidates.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k) {
            if (givenUp.load() || cancel.Asked()) {
                givenUp = true;  // the probes left unmade must not be taken
                return;
            }
            probes[k] = ProbeFile(candidates[k].path, candidates[k].origin != Origin::Alone);
        }
    });
    if (givenUp)
        throw WalkCancelled{};
    return probes;
}

// Collects the files to read, each once, in the order they are met.
class FileTaker {
public:
    explicit FileTaker(WalkResult& result) : result_(result) {}

    void Take(const std::string& path, Origin origin, const FileProbe& probe) {
        if (probe.vanished && origin == Origin::Found)
            return;  // deleted since its directory or list was read
        if (!probe.failure.empty())
            StopUnreadable(path, probe.failure);
        const auto [met, isNew] = met_.try_emplace(FileKey{probe.device, probe.inode},
                                                   Place{probe.binary, PlaceIndex(probe.binary)});
        if (!isNew) {
            const Place& first = met->second;
            result_.repeated.push_back(
                {path, (first.binary ? result_.binarySkipped : result_.files)[first.index]});
            return;
        }
        if (!probe.binary) {
            result_.files.push_back(path);
        } else if (origin == Origin::Named) {
            Stop(WalkIssue::Kind::NamedBinary, path, BinaryFileRefusal(path));
        } else {
            result_.binarySkipped.push_back(path);
        }
    }

private:
    struct FileKey {
        dev_t device;
        ino_t inode;
        bool operator==(const FileKey&) const = default;
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey& k) const {
            const std::size_t h = std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(k.inode));
            return h ^ (std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(k.device)) +
                        0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
        }
    };
    // Where the first name of a file went: files or binarySkipped.
    struct Place {
        bool binary;
        std::size_t index;
    };
    std::size_t PlaceIndex(bool binary) const {
        return (binary ? result_.binarySkipped : result_.files).size();
    }

    WalkResult& result_;
    std::unordered_map<FileKey, Place, FileKeyHash> met_;
};

std::string Prefix(const std::string& dir) {
    return dir.ends_with('/') ? dir : dir + "/";
}

struct Patterns {
    const std::vector<std::string>& includes;
    const std::vector<std::string>& excludes;

    bool TakesFile(const std::string& name, const std::string& rel) const {
        const bool included = includes.empty() ? SourceLanguageForFile(name) != nullptr
                                               : MatchesAny(includes, name, rel);
        return included && !MatchesAny(excludes, name, rel);
    }
    bool SkipsDirectory(const std::string& name, const std::string& rel) const {
        return MatchesAny(excludes, name, rel);
    }
    // The folders on the way to rel, each as the walk on disk would meet it.
    bool SkipsAFolderOf(const std::string& rel) const {
        for (auto slash = rel.find('/'); slash != std::string::npos;
             slash = rel.find('/', slash + 1)) {
            const std::string folder = rel.substr(0, slash);
            const auto start = folder.rfind('/');
            if (SkipsDirectory(start == std::string::npos ? folder : folder.substr(start + 1),
                               folder)) {
                return true;
            }
        }
        return false;
    }
};

// The walk uses opendir/readdir and lstat rather than std::filesystem's
// recursive iterator: every entry's own error is told apart (one that
// vanished meanwhile is passed over, here or when its file is opened; any
// other stops the run naming that path), a link to a directory is never
// followed, and the errno texts stay those of the rest of the program's
// messages.
struct Walker {
    const Patterns& patterns;
    const CancelCheck& cancel;
    std::vector<std::string> found;

    void Walk(const std::string& dir, const std::string& relative) {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
        if (!d)
            StopUnreadable(dir,
                           "cannot read directory " + Quoted(dir) + ": " + std::strerror(errno));
        const std::string prefix = Prefix(dir);
        for (;;) {
            cancel.StopIfAsked();
            errno = 0;
            const dirent* e = ::readdir(d.get());
            if (e == nullptr) {
                if (errno != 0) {
                    StopUnreadable(
                        dir, "cannot read directory " + Quoted(dir) + ": " + std::strerror(errno));
                }
                break;
            }
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = prefix + name;
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            // The type the directory records spares a stat of every plain
            // file (opening it later checks it again); other entries, and
            // file systems that record no type, get the lstat below.
            if (e->d_type == DT_REG) {
                if (patterns.TakesFile(name, rel))
                    found.push_back(path);
                continue;
            }
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) {
                if (errno == ENOENT)
                    continue;  // vanished meanwhile
                // A path too long to reach, say: passing over it would hide
                // its file from the analysis.
                StopUnreadable(path, "cannot open " + Quoted(path) + ": " + std::strerror(errno));
            }
            if (S_ISDIR(st.st_mode)) {
                if (!patterns.SkipsDirectory(name, rel))
                    Walk(path, rel);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                // Links to files count as files; links to directories are not
                // followed and dangling links name nothing to read.
                if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    continue;
            } else if (!S_ISREG(st.st_mode)) {
                continue;  // devices, pipes, sockets: reading them could block
            }
            if (patterns.TakesFile(name, rel))
                found.push_back(path);
        }
    }
};

std::vector<std::string> WalkOnDisk(const std::string& dir, const Patterns& patterns,
                                    const CancelCheck& cancel) {
    Walker walker{patterns, cancel, {}};
    walker.Walk(dir, "");
    std::sort(walker.found.begin(), walker.found.end());
    return walker.found;
}

// What git listed, through the same patterns; files it still knows but that
// are gone from disk (deleted, not yet staged) are passed over.
std::vector<std::string> TakeGitPaths(const std::string& dir, const std::vector<std::string>& paths,
                                      const Patterns& patterns, const CancelCheck& cancel) {
    const std::string prefix = Prefix(dir);
    std::vector<std::string> found;
    for (const auto& rel : paths) {
        cancel.StopIfAsked();
        const auto slash = rel.rfind('/');
        const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (!patterns.TakesFile(name, rel) || patterns.SkipsAFolderOf(rel))
            continue;
        const std::string path = prefix + rel;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            StopUnreadable(path, "cannot open " + Quoted(path) + ": " + std::strerror(errno));
        }
        // Submodules and nested repositories are listed as folders.
        if (S_ISREG(st.st_mode))
            found.push_back(path);
    }
    // A file in conflict is listed once per side.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::string> DirectoryFiles(const std::string& dir, const WalkRequest& request,
                                        std::vector<WalkIssue>& notes) {
    const Patterns patterns{request.includes, request.excludes};
    const CancelCheck cancel{request.cancelled};
    if (!request.useGit)
        return WalkOnDisk(dir, patterns, cancel);
    const GitListing git = ListGitFiles(dir, request.gitProgram, request.cancelled);
    cancel.StopIfAsked();  // git may have been ended for it
    switch (git.outcome) {
        case GitListing::Outcome::Listed:
            if (!git.paths.empty())
                return TakeGitPaths(dir, git.paths, patterns, cancel);
            // Named on purpose, although git ignores all of it (a build
            // folder, say): the user wants its files.
            if (auto found = WalkOnDisk(dir, patterns, cancel); !found.empty()) {
                notes.push_back(
                    {WalkIssue::Kind::GitIgnoresAll, dir,
                     "git ignores every file in " + Quoted(dir) + "; reading them all"});
                return found;
            }
            return {};
        case GitListing::Outcome::Failed:
            notes.push_back({WalkIssue::Kind::GitFailed, dir,
                             "cannot list the files of " + Quoted(dir) + " through git (" +
                                 git.reason + "); reading every file in it, ignored ones too"});
            return WalkOnDisk(dir, patterns, cancel);
        case GitListing::Outcome::NotWorkTree:
            break;
    }
    return WalkOnDisk(dir, patterns, cancel);
}

void Walk(const WalkRequest& request, WalkResult& result) {
    std::vector<const std::string*> paths;
    for (const auto* names : {&request.paths, &request.listed}) {
        for (const auto& name : *names)
            paths.push_back(&name);
    }
    if (paths.empty())
        Stop(WalkIssue::Kind::NoInputFiles, {}, "no input files");
    const std::size_t named = request.paths.size();
    result.multiFileRun = paths.size() > 1;
    const CancelCheck cancel{request.cancelled};
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        cancel.StopIfAsked();
        const std::string& path = *paths[k];
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            StopUnreadable(path, "cannot open " + Quoted(path) + ": " + std::strerror(errno));
        if (S_ISDIR(st.st_mode)) {
            result.multiFileRun = true;
            std::vector<std::string> found = DirectoryFiles(path, request, result.notes);
            if (found.empty()) {
                Stop(WalkIssue::Kind::NoMatchingFiles, path,
                     "no matching files in directory " + Quoted(path));
            }
            for (auto& f : found)
                candidates.push_back({std::move(f), Origin::Found});
        } else if (S_ISREG(st.st_mode)) {
            const Origin origin = k >= named            ? Origin::Found
                                  : result.multiFileRun ? Origin::Named
                                                        : Origin::Alone;
            candidates.push_back({path, origin});
        } else {
            StopUnreadable(path,
                           "cannot open " + Quoted(path) + ": not a regular file or directory");
        }
    }
    const std::vector<FileProbe> probes = ProbeAll(candidates, request.jobs, cancel);
    FileTaker taker(result);
    for (std::size_t k = 0; k < candidates.size(); ++k)
        taker.Take(candidates[k].path, candidates[k].origin, probes[k]);
    if (result.files.empty()) {
        const std::size_t skipped = result.binarySkipped.size();
        if (skipped == 0)
            Stop(WalkIssue::Kind::NoInputFiles, {},
                 "no input files: every file found was deleted meanwhile");
        Stop(WalkIssue::Kind::NoInputFiles, {},
             skipped == 1
                 ? "no input files: the only file found, " + Quoted(result.binarySkipped.front()) +
                       ", looks binary"
                 : "no input files: all " + std::to_string(skipped) + " files found look binary");
    }
}

}  // namespace

WalkResult WalkFiles(const WalkRequest& request) {
    WalkResult result;
    try {
        Walk(request, result);
    } catch (WalkStop& stop) {
        result.error = std::move(stop.issue);
    } catch (const WalkCancelled&) {
        result.cancelled = true;
    }
    return result;
}

}  // namespace twinscope
