#include "core/FileWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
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

// What a walk met in one directory: the files to read, in byte order, and
// what it counted instead.
struct Found {
    std::vector<std::string> files;
    std::vector<std::string> linksOutside;
    std::vector<std::string> special;

    void Sort() {
        for (auto* list : {&files, &linksOutside, &special})
            std::sort(list->begin(), list->end());
    }
};

// The kernel's own file systems: reading their files has effects or never
// ends (/proc/self/mem, /sys/kernel/...).
bool IsKernelPath(const std::string& real) {
    return real == "/proc" || real == "/sys" || real.starts_with("/proc/") ||
           real.starts_with("/sys/");
}
bool OnKernelFileSystem(const struct statfs& fs) {
    return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

// The walked directory, as links are judged against it.
struct Tree {
    std::string real;  // its path with every link resolved; empty when that failed
    bool followLinks;

    bool Holds(const std::string& path) const {
        return !real.empty() &&
               (real == "/" || path == real ||
                (path.starts_with(real) && path.size() > real.size() && path[real.size()] == '/'));
    }
};

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

enum class Entry { File, Directory, LinkOutside, Special, Nothing };

// What a name that is not a plain file stands for in a walk (st: its lstat).
Entry Classify(const std::string& path, const struct stat& st, const Tree& tree) {
    if (S_ISREG(st.st_mode))
        return Entry::File;
    if (S_ISDIR(st.st_mode))
        return Entry::Directory;
    if (!S_ISLNK(st.st_mode))
        return Entry::Special;  // devices, pipes, sockets: reading them could block
    // Links to files count as files; links to directories are not followed
    // and dangling links name nothing to read.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 || S_ISDIR(target.st_mode))
        return Entry::Nothing;
    if (!S_ISREG(target.st_mode))
        return Entry::Special;
    const std::string real = RealPath(path);
    struct statfs fs {};
    if (real.empty() || IsKernelPath(real) ||
        (::statfs(path.c_str(), &fs) == 0 && OnKernelFileSystem(fs)))
        return real.empty() ? Entry::LinkOutside : Entry::Special;
    return tree.Holds(real) || tree.followLinks ? Entry::File : Entry::LinkOutside;
}

// Files in a directory: plain ones, and what Classify makes of the others.
void TakeEntry(const std::string& path, Entry entry, Found& found) {
    switch (entry) {
        case Entry::File:
            found.files.push_back(path);
            break;
        case Entry::LinkOutside:
            found.linksOutside.push_back(path);
            break;
        case Entry::Special:
            found.special.push_back(path);
            break;
        case Entry::Directory:
        case Entry::Nothing:
            break;
    }
}

[[noreturn]] void StopCannotOpen(const std::string& path, int error) {
    StopUnreadable(path, "cannot open " + Quoted(path) + ": " + std::strerror(error));
}

[[noreturn]] void StopCannotReadDirectory(const std::string& dir, int error) {
    StopUnreadable(dir, "cannot read directory " + Quoted(dir) + ": " + std::strerror(error));
}

// The walk uses opendir/readdir and lstat rather than std::filesystem's
// recursive iterator: every entry's own error is told apart (one that
// vanished meanwhile is passed over, here or when its file is opened; any
// other stops the run naming that path), a link to a directory is never
// followed, and the errno texts stay those of the rest of the program's
// messages.
struct Walker {
    const Patterns& patterns;
    const CancelCheck& cancel;
    const Tree& tree;
    Found found;

    void Walk(const std::string& dir, const std::string& relative) {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
        if (!d)
            StopCannotReadDirectory(dir, errno);
        if (struct statfs fs{}; ::fstatfs(::dirfd(d.get()), &fs) == 0 && OnKernelFileSystem(fs)) {
            found.special.push_back(dir);  // /proc or /sys, or one mounted elsewhere
            return;
        }
        const std::string prefix = Prefix(dir);
        for (;;) {
            cancel.StopIfAsked();
            errno = 0;
            const dirent* e = ::readdir(d.get());
            if (e == nullptr) {
                if (errno != 0)
                    StopCannotReadDirectory(dir, errno);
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
                    found.files.push_back(path);
                continue;
            }
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) {
                if (errno == ENOENT)
                    continue;  // vanished meanwhile
                // A path too long to reach, say: passing over it would hide
                // its file from the analysis.
                StopCannotOpen(path, errno);
            }
            if (S_ISDIR(st.st_mode)) {
                if (!patterns.SkipsDirectory(name, rel))
                    Walk(path, rel);
                continue;
            }
            if (patterns.TakesFile(name, rel))
                TakeEntry(path, Classify(path, st, tree), found);
        }
    }
};

Found WalkOnDisk(const std::string& dir, const Patterns& patterns, const CancelCheck& cancel,
                 const Tree& tree) {
    Walker walker{patterns, cancel, tree, {}};
    walker.Walk(dir, "");
    walker.found.Sort();
    return std::move(walker.found);
}

// What git listed, through the same patterns; files it still knows but that
// are gone from disk (deleted, not yet staged) are passed over.
Found TakeGitPaths(const std::string& dir, const std::vector<std::string>& paths,
                   const Patterns& patterns, const CancelCheck& cancel, const Tree& tree) {
    const std::string prefix = Prefix(dir);
    Found found;
    for (const auto& rel : paths) {
        cancel.StopIfAsked();
        const auto slash = rel.rfind('/');
        const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (!patterns.TakesFile(name, rel) || patterns.SkipsAFolderOf(rel))
            continue;
        const std::string path = prefix + rel;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            StopCannotOpen(path, errno);
        }
        TakeEntry(path, Classify(path, st, tree), found);
    }
    // A file in conflict is listed once per side.
    found.Sort();
    found.files.erase(std::unique(found.files.begin(), found.files.end()), found.files.end());
    return found;
}

// A part of the tree git says it could not read (or the folder of it that
// its warning names): the steps the walk on disk takes to it, each as that
// walk checks it, and that walk below it, so that the same error stops this
// walk as would stop that one; what it finds is not taken. Nothing when all
// of them work now, or a folder on the way is excluded or gone.
void ReachAsOnDisk(const std::string& dir, const std::string& rel, const Patterns& patterns,
                   const CancelCheck& cancel, const Tree& tree) {
    const std::string prefix = Prefix(dir);
    struct stat st {};
    for (std::size_t end = 0; end != std::string::npos;) {
        end = rel.find('/', end + 1);
        const std::string part = rel.substr(0, end);
        const std::string path = prefix + part;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return;
            StopCannotOpen(path, errno);
        }
        if (!S_ISDIR(st.st_mode))
            return;
        const auto slash = part.rfind('/');
        if (patterns.SkipsDirectory(slash == std::string::npos ? part : part.substr(slash + 1),
                                    part))
            return;
    }
    Walker probe{patterns, cancel, tree, {}};
    probe.Walk(prefix + rel, rel);
}

bool HoldsAnything(const std::string& dir) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (!d)
        return false;
    for (const dirent* e = ::readdir(d.get()); e != nullptr; e = ::readdir(d.get())) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            return true;
    }
    return false;
}

constexpr std::size_t kRepositoryNotes = 5;

// Notes for what git listed but did not read for the walk: its warnings and
// the repositories inside the tree.
void NoteGitRemarks(const std::string& dir, const GitListing& git, const Patterns& patterns,
                    std::vector<WalkIssue>& notes) {
    const std::string listing = "git, listing " + Quoted(dir) + ": ";
    for (const std::string& line : git.warnings)
        notes.push_back({WalkIssue::Kind::GitWarned, dir, listing + Shown(line)});
    if (git.warningLines > git.warnings.size()) {
        const std::size_t more = git.warningLines - git.warnings.size();
        notes.push_back({WalkIssue::Kind::GitWarned, dir,
                         listing + std::to_string(more) +
                             (more == 1 ? " more line of warnings" : " more lines of warnings")});
    }
    std::vector<std::string> skipped;
    for (const std::string& rel : git.repositories) {
        const auto slash = rel.rfind('/');
        const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (patterns.SkipsDirectory(name, rel) || patterns.SkipsAFolderOf(rel))
            continue;
        // An empty folder (a submodule never checked out) holds nothing to miss.
        if (const std::string path = Prefix(dir) + rel; HoldsAnything(path))
            skipped.push_back(path);
    }
    std::sort(skipped.begin(), skipped.end());
    for (std::size_t i = 0; i < skipped.size() && i < kRepositoryNotes; ++i) {
        notes.push_back({WalkIssue::Kind::RepositorySkipped, skipped[i],
                         "submodule or nested repository " + Quoted(skipped[i]) +
                             " not walked (git lists none of its files; --no-git reads them)"});
    }
    if (skipped.size() > kRepositoryNotes) {
        const std::size_t more = skipped.size() - kRepositoryNotes;
        notes.push_back({WalkIssue::Kind::RepositorySkipped, dir,
                         std::to_string(more) +
                             (more == 1 ? " more submodule or nested repository"
                                        : " more submodules or nested repositories") +
                             " in " + Quoted(dir) + " not walked"});
    }
}

Found DirectoryFiles(const std::string& dir, const WalkRequest& request,
                     std::vector<WalkIssue>& notes) {
    const Patterns patterns{request.includes, request.excludes};
    const CancelCheck cancel{request.cancelled};
    const Tree tree{RealPath(dir), request.followLinks};
    if (!request.useGit)
        return WalkOnDisk(dir, patterns, cancel, tree);
    const GitListing git =
        ListGitFiles(dir, request.gitProgram, request.cancelled, request.gitIdleTimeoutMs);
    cancel.StopIfAsked();  // git may have been ended for it
    switch (git.outcome) {
        case GitListing::Outcome::Listed: {
            NoteGitRemarks(dir, git, patterns, notes);
            for (const std::string& rel : git.unreachable)
                ReachAsOnDisk(dir, rel, patterns, cancel, tree);
            if (!git.paths.empty())
                return TakeGitPaths(dir, git.paths, patterns, cancel, tree);
            // Named on purpose, although git ignores all of it (a build
            // folder, say): the user wants its files.
            Found found = WalkOnDisk(dir, patterns, cancel, tree);
            if (!found.files.empty()) {
                notes.push_back(
                    {WalkIssue::Kind::GitIgnoresAll, dir,
                     "git ignores every file in " + Quoted(dir) + "; reading them all"});
            }
            return found;
        }
        case GitListing::Outcome::Failed:
            notes.push_back({WalkIssue::Kind::GitFailed, dir,
                             "cannot list the files of " + Quoted(dir) + " through git (" +
                                 git.reason + "); reading every file in it, ignored ones too"});
            return WalkOnDisk(dir, patterns, cancel, tree);
        case GitListing::Outcome::NotWorkTree:
            break;
    }
    return WalkOnDisk(dir, patterns, cancel, tree);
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
            Found found = DirectoryFiles(path, request, result.notes);
            for (auto* list : {&found.linksOutside, &found.special}) {
                auto& into = list == &found.special ? result.specialSkipped : result.linksOutside;
                into.insert(into.end(), list->begin(), list->end());
            }
            if (found.files.empty()) {
                Stop(WalkIssue::Kind::NoMatchingFiles, path,
                     "no matching files in directory " + Quoted(path));
            }
            for (auto& f : found.files)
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
