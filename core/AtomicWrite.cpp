#include "core/AtomicWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "core/AtomicWriteTesting.h"
#include "core/SignalCleanup.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"

namespace twinscope {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw WriteError("Cannot write " + path + ": " + reason);
}

[[noreturn]] void FailErrno(const std::string& path, int err) {
    Fail(path, std::strerror(err));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now, for the error that close itself may report.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The kernel's protected_symlinks rule: in a sticky folder that everybody may
// write to, anybody can plant a link, so only links of the follower or of the
// folder's owner are followed. folder: the one that holds the link.
bool MayFollow(int folder, const struct stat& linkStat) {
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == st.st_uid;
}

// Appends the components of a path, in order, to the front of parts.
void PutComponentsFirst(std::deque<std::string>& parts, const std::string& path) {
    std::vector<std::string> pieces;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > from)
            pieces.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    parts.insert(parts.begin(), pieces.begin(), pieces.end());
}

struct Target {
    FileDescriptor folder;  // where the chain of links ends
    std::string name;       // the entry there
    bool exists = false;
    struct stat st {};
};

FileDescriptor OpenAt(const std::string& path, int at, const char* name) {
    FileDescriptor fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        FailErrno(path, errno);
    return fd;
}

// Walks path one component at a time from descriptor to descriptor, as the
// kernel does, following each symbolic link on the way (in the folder part
// as at the end) only when MayFollow allows it. Every folder is opened
// without following links and checked against what the walk saw, so a
// component swapped meanwhile is noticed rather than followed.
Target Resolve(const std::string& path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit on link chains
    if (path.back() == '/') {
        // Names a folder, or nothing: never a file to write.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno != ENOENT)
            FailErrno(path, errno);
        FailErrno(path, EISDIR);
    }
    std::deque<std::string> parts;
    PutComponentsFirst(parts, path);
    Target target;
    target.folder = OpenAt(path, AT_FDCWD, path.front() == '/' ? "/" : ".");
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (last && (part == "." || part == ".."))
            FailErrno(path, EISDIR);
        if (part == ".")
            continue;
        struct stat st {};
        if (::fstatat(target.folder.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                target.name = part;
                return target;
            }
            FailErrno(path, errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (!MayFollow(target.folder.Get(), st))
                Fail(path,
                     "a symbolic link on the way belongs to another user in a shared "
                     "sticky folder");
            if (++links > kMaxLinks)
                FailErrno(path, ELOOP);
            // A target never exceeds PATH_MAX; a longer read means the link changed.
            std::string link(PATH_MAX + 1, '\0');
            const ssize_t n =
                ::readlinkat(target.folder.Get(), part.c_str(), link.data(), link.size());
            if (n < 0)
                FailErrno(path, errno);
            if (static_cast<std::size_t>(n) == link.size())
                FailErrno(path, ENAMETOOLONG);
            link.resize(static_cast<std::size_t>(n));
            if (link.empty())
                FailErrno(path, ENOENT);
            if (last && link.back() == '/')
                FailErrno(path, EISDIR);
            PutComponentsFirst(parts, link);
            if (link.front() == '/')
                target.folder = OpenAt(path, AT_FDCWD, "/");
            continue;
        }
        if (last) {
            target.name = part;
            target.exists = true;
            target.st = st;
            return target;
        }
        if (!S_ISDIR(st.st_mode))
            FailErrno(path, ENOTDIR);
        FileDescriptor next = OpenAt(path, target.folder.Get(), part.c_str());
        struct stat opened {};
        if (::fstat(next.Get(), &opened) != 0 || !SameFile(opened, st))
            Fail(path, "the file changed while it was being opened");
        target.folder = std::move(next);
    }
    FailErrno(path, EISDIR);  // "/", or a link chain that ends in one
}

// The folder reopened for reading, so that it can be flushed; a folder that
// may be written but not listed can still be used, and is then not flushed.
FileDescriptor Readable(FileDescriptor folder) {
    FileDescriptor fd(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() ? std::move(fd) : std::move(folder);
}

void WriteAll(const std::string& path, int fd, std::string_view bytes) {
    if (const int err = WriteAllBytes(fd, bytes); err != 0)
        FailErrno(path, err);
}

std::string RandomSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        static_cast<std::uint64_t>(std::time(nullptr)));
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kChars[random() % (sizeof kChars - 1)];
    return suffix;
}

// Signals blocked for a stretch of work, and delivered when it is over
// unless discarded.
class HeldSignals {
public:
    enum class After { Deliver, Discard };

    HeldSignals(std::initializer_list<int> signals, After after) : after_(after) {
        sigemptyset(&held_);
        for (const int sig : signals)
            sigaddset(&held_, sig);
        sigpending(&pendingBefore_);
        pthread_sigmask(SIG_BLOCK, &held_, &saved_);
    }
    ~HeldSignals() {
        if (after_ == After::Discard) {
            sigset_t pending;
            sigpending(&pending);
            for (int sig = 1; sig < NSIG; ++sig) {
                if (sigismember(&held_, sig) == 1 && sigismember(&pending, sig) == 1 &&
                    sigismember(&pendingBefore_, sig) != 1) {
                    sigset_t one;
                    sigemptyset(&one);
                    sigaddset(&one, sig);
                    const timespec none{0, 0};
                    sigtimedwait(&one, nullptr, &none);
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    After after_;
    sigset_t held_{};
    sigset_t pendingBefore_{};
    sigset_t saved_{};
};

std::atomic<bool> gHiddenTemporariesOnly{false};

// The signals that end a process by default and that a user sends to stop
// it; while a file has a hidden name they wait on this thread, and
// RemovedOnSignal takes the file away should one of them end the process.
HeldSignals HoldEndingSignals() {
    return HeldSignals({SIGHUP, SIGINT, SIGQUIT, SIGTERM}, HeldSignals::After::Deliver);
}

// The new content of a file: unnamed until Commit, so that nothing of it is
// left when the process dies first.
class PendingFile {
public:
    PendingFile(const std::string& path, int folder, const std::string& name, mode_t mode)
        : path_(path), folder_(folder), name_(name) {
        if (!gHiddenTemporariesOnly.load()) {
            fd_ = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (fd_.Valid())
                return;
        }
        // No unnamed files here: a hidden one, removed again on failure and
        // when a signal ends the process.
        const int err = NameHidden([&](const std::string& temp) {
            fd_ = FileDescriptor(
                ::openat(folder, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
            return fd_.Valid();
        });
        if (err != 0)
            FailErrno(path, err);
    }
    ~PendingFile() { RemoveTemp(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Fd() const { return fd_.Get(); }

    // Gives the file its name; replace: over the file that holds it now.
    void Commit(bool replace) {
        if (::fsync(fd_.Get()) != 0)
            FailErrno(path_, errno);
        // Once the file has a hidden name, a signal that ends the program
        // before the rename would leave it behind: such signals wait until
        // the rename is done or the name removed again.
        const HeldSignals held = HoldEndingSignals();
        auto fail = [&](int err) {
            RemoveTemp();
            FailErrno(path_, err);
        };
        if (temp_.empty()) {
            // A new file is linked under its own name at once; a replacement
            // gets a hidden name for the moment until the rename.
            if (!replace) {
                if (Link(name_) != 0)
                    fail(errno);
            } else if (const int err =
                           NameHidden([&](const std::string& temp) { return Link(temp) == 0; });
                       err != 0) {
                fail(err);
            }
        }
        if (fd_.Close() != 0)
            fail(errno);
        if (!temp_.empty()) {
            if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0)
                fail(errno);
            cleanup_.Forget();
            temp_.clear();
        }
        // The rename is only durable once the folder is on disk too; a folder
        // opened without read access cannot be flushed and is left as it is.
        ::fsync(folder_);
    }

private:
    // Gives the file a hidden name through make(name), which says whether it
    // made it, with new names while one is taken; from the moment the name
    // exists a signal that ends the process removes it. Returns 0, or the
    // errno of the last attempt.
    template <typename Make>
    int NameHidden(Make make) {
        const HeldSignals held = HoldEndingSignals();
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            std::string temp = TempName();
            cleanup_.Making(folder_, temp);
            const bool made = make(temp);
            err = made ? 0 : errno;
            cleanup_.Made(made);
            if (made)
                temp_ = std::move(temp);
        }
        return err;
    }

    void RemoveTemp() {
        if (temp_.empty())
            return;
        const HeldSignals held = HoldEndingSignals();
        ::unlinkat(folder_, temp_.c_str(), 0);
        cleanup_.Forget();
        temp_.clear();
    }

    std::string TempName() const { return "." + name_.substr(0, 200) + "." + RandomSuffix(); }

    int Link(const std::string& name) const {
        // Linking by descriptor needs a capability; through /proc it does not.
        if (::linkat(fd_.Get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno == EEXIST)
            return -1;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
        return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
    }

    std::string path_;
    int folder_;
    std::string name_;
    RemovedOnSignal cleanup_;
    FileDescriptor fd_;
    std::string temp_;  // the file's hidden name while it has one
};

// Starts the disk writes of a file's bytes every few megabytes while the
// rest is still being produced, so that the flush before the rename waits
// for the last of them only. Only a hint: the flush alone makes the file
// safe, so failures are passed over.
class EarlyWriteback {
public:
    explicit EarlyWriteback(int fd) : fd_(fd) {}
    void Written(std::size_t bytes) {
        written_ += static_cast<off_t>(bytes);
        if (written_ - started_ >= kStep) {
            ::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
            started_ = written_;
        }
    }

private:
    static constexpr off_t kStep = off_t{8} << 20;
    int fd_;
    off_t written_ = 0;
    off_t started_ = 0;  // writes started for the bytes before this offset
};

// fd: a character device or named pipe opened for writing without blocking.
void WriteInPlace(const std::string& path, FileDescriptor fd,
                  const std::function<void(const ByteSink&)>& produce) {
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        FailErrno(path, errno);
    // A writer to a pipe whose reader has gone gets SIGPIPE, which would end
    // the program; the write's EPIPE is reported instead.
    const HeldSignals held({SIGPIPE}, HeldSignals::After::Discard);
    produce([&](std::string_view bytes) { WriteAll(path, fd.Get(), bytes); });
    if (fd.Close() != 0)
        FailErrno(path, errno);
}

// Without O_NONBLOCK opening a pipe that nobody reads would wait forever.
constexpr int kInPlaceFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

[[noreturn]] void FailInPlaceOpen(const std::string& path, mode_t type) {
    if (errno == ENXIO && S_ISFIFO(type))
        Fail(path, "no process reads from the named pipe");
    FailErrno(path, errno);
}

FileDescriptor OpenInPlace(const std::string& path, int folder, const std::string& name,
                           const struct stat& found) {
    FileDescriptor fd(::openat(folder, name.c_str(), kInPlaceFlags | O_NOFOLLOW));
    if (!fd.Valid())
        FailInPlaceOpen(path, found.st_mode);
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0 || !SameFile(opened, found))
        Fail(path, "the file changed while it was being opened");
    return fd;
}

// The bits of the file being replaced, less setuid and setgid when the new
// file does not belong to the same owner and group: they would give the
// writer's rights to whoever runs it.
mode_t KeptMode(const struct stat& old, int newFile) {
    struct stat created {};
    mode_t mode = old.st_mode & 07777;
    if (::fstat(newFile, &created) != 0 || created.st_uid != old.st_uid)
        return mode & ~(S_ISUID | S_ISGID);
    if (created.st_gid != old.st_gid)
        mode &= ~S_ISGID;
    return mode;
}

}  // namespace

void UseHiddenTemporariesOnly(bool on) {
    gHiddenTemporariesOnly.store(on);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, [bytes](const ByteSink& put) { put(bytes); });
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce) {
    if (path.empty())
        FailErrno(path, ENOENT);
    Target target = Resolve(path);
    // The links of /proc/self/fd (behind /dev/stdout, /dev/fd/N, a shell's
    // >(command)) name pipes and sockets that no path reaches; only the
    // kernel can follow them. They belong to this process, so nobody can
    // have planted them.
    struct stat reached {};
    if (!target.exists && ::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
        if (!S_ISFIFO(reached.st_mode) && !S_ISCHR(reached.st_mode))
            Fail(path, "it is not a regular file, character device or named pipe");
        FileDescriptor fd(::open(path.c_str(), kInPlaceFlags));
        if (!fd.Valid())
            FailInPlaceOpen(path, reached.st_mode);
        WriteInPlace(path, std::move(fd), produce);
        return;
    }
    const std::string& name = target.name;
    if (target.exists && S_ISDIR(target.st.st_mode))
        FailErrno(path, EISDIR);
    const FileDescriptor folder = Readable(std::move(target.folder));

    if (target.exists) {
        struct stat entry {};
        if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(entry, target.st))
            Fail(path, "the file changed while it was being opened");
        const mode_t type = target.st.st_mode & S_IFMT;
        if (type == S_IFCHR || type == S_IFIFO) {
            WriteInPlace(path, OpenInPlace(path, folder.Get(), name, target.st), produce);
            return;
        }
        if (type == S_IFBLK)
            Fail(path, "it is a block device, which is never written");
        if (type != S_IFREG)
            Fail(path, "it is not a regular file, character device or named pipe");
        if (target.st.st_nlink > 1)
            Fail(path, "it has other hard links, which replacing it would split off");
    }

    PendingFile pending(path, folder.Get(), name, target.exists ? 0600 : 0666);
    if (target.exists && ::fchmod(pending.Fd(), KeptMode(target.st, pending.Fd())) != 0)
        FailErrno(path, errno);
    EarlyWriteback writeback(pending.Fd());
    produce([&](std::string_view bytes) {
        WriteAll(path, pending.Fd(), bytes);
        writeback.Written(bytes.size());
    });
    pending.Commit(target.exists);
}

}  // namespace twinscope
