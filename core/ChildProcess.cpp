/*
 * Starts a program in its own process group with its output on two pipes and gathers its status
 * and text. RunChild drives the run: ChildEnvironment and Pointers prepare the spawn, Drain reads
 * both pipes together, AwaitEnd covers a child that closed its pipes but runs on, and waitpid
 * reaps it. Threads running children share the table gRunningGroups with the signal handler, which
 * kills the groups listed there. Order matters: a group is entered while the ending signals are
 * blocked, and leaves before its child is reaped.
 */
#include "core/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>

#include "core/MessageText.h"

extern char** environ;

namespace twinscope {

namespace {

// Owns one file descriptor, with -1 for none. Copying is barred because two owners would close the
// same number twice, and by then it might belong to another file.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // Close-on-exec keeps these ends out of children started by other threads; a write end held
    // there would delay end of file here.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

// The process groups of the children running now, for the signal handler:
// lock-free atomics are safe to read there.
constexpr std::size_t kMaxTrackedChildren = 64;
// A zero marks a free slot, which is also how the array starts.
std::array<std::atomic<pid_t>, kMaxTrackedChildren> gRunningGroups{};
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void KillChildrenAndEnd(int signal) {
    for (auto& group : gRunningGroups) {
        // Zero must be skipped: kill(0, ...) would hit this process's own group. The minus sign
        // addresses the whole group.
        if (const pid_t pid = group.load(); pid > 0)
            ::kill(-pid, SIGKILL);
    }
    // The default action ends this process once the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Once per process, and only for signals still at their default: a program
// that handles or ignores them keeps its own way.
void CatchEndingSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kEndingSignals) {
            struct sigaction old {};
            // With SA_SIGINFO the handler sits in the other member of the union, so sa_handler
            // alone does not show whether the default is in force.
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
                (old.sa_flags & SA_SIGINFO) != 0)
                continue;
            struct sigaction catcher {};
            catcher.sa_handler = KillChildrenAndEnd;
            sigemptyset(&catcher.sa_mask);
            // Blocks all the ending signals during the handler, so that a second one cannot
            // interrupt the killing.
            for (const int other : kEndingSignals)
                sigaddset(&catcher.sa_mask, other);
            ::sigaction(signal, &catcher, nullptr);
        }
    });
}

// Holds a child's group in gRunningGroups while it lives. With more children
// at once than slots, the extra ones go untracked.
class TrackedGroup {
public:
    explicit TrackedGroup(pid_t pid) {
        for (auto& slot : gRunningGroups) {
            // Set anew for each slot, since a failed exchange overwrites it with the value found.
            // The exchange claims a slot in one step, so two threads cannot take the same one.
            pid_t empty = 0;
            if (slot.compare_exchange_strong(empty, pid)) {
                slot_ = &slot;
                break;
            }
        }
    }
    ~TrackedGroup() {
        if (slot_ != nullptr)
            slot_->store(0);
    }
    TrackedGroup(const TrackedGroup&) = delete;
    TrackedGroup& operator=(const TrackedGroup&) = delete;

private:
    std::atomic<pid_t>* slot_ = nullptr;
};

// Without a '=' find gives npos and the whole entry is the name, which is how a bare "NAME" in
// setEnv matches.
std::string_view VariableName(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> ChildEnvironment(std::vector<std::string> setEnv) {
    setEnv.emplace_back("LC_ALL=C");
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(setEnv.begin(), setEnv.end(), [&](const auto& set) {
            return VariableName(set) == VariableName(entry);
        });
        if (!replaced)
            env.emplace_back(entry);
    }
    for (auto& set : setEnv) {
        if (set.find('=') != std::string::npos)  // a bare name only removes
            env.push_back(std::move(set));
    }
    return env;
}

// The pointers lead into the strings' own buffers, so the strings must outlive them unchanged. The
// closing null is the end mark that argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads both pipes to their end; stdout is kept (or handed on) up to
// maxOutput bytes. False when control.stop asked to end early or the child
// stayed silent too long (run.timedOut).
bool Drain(Fd& out, Fd& err, std::size_t maxOutput, const ChildControl& control, ChildRun& run) {
    using Clock = std::chrono::steady_clock;
    std::array<char, 65536> buffer{};
    std::size_t outBytes = 0;
    // Starts true so that an empty stderr counts no line.
    bool errEndsInLine = true;
    auto lastHeard = Clock::now();
    while (out.Get() >= 0 || err.Get() >= 0) {
        if (control.stop && control.stop())
            return false;
        // -1 lets poll wait without limit. With a stop callback and 30 ms of the idle time left,
        // the wait is min(50, 30) = 30 ms.
        int wait = control.stop ? ChildControl::kStopPollMs : -1;
        if (control.idleTimeoutMs > 0) {
            const auto silent =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastHeard);
            const auto left = control.idleTimeoutMs - silent.count();
            if (left <= 0) {
                run.timedOut = true;
                return false;
            }
            wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
        }
        // Both pipes are watched at once, since a child blocked on a full stderr would never
        // finish its stdout. A closed pipe has descriptor -1, which poll ignores.
        std::array<pollfd, 2> fds{pollfd{out.Get(), POLLIN, 0}, pollfd{err.Get(), POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), wait) < 0) {
            if (errno == EINTR) {
                if (control.stop && control.stop())
                    return false;
                continue;
            }
            return true;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Tests for any event, not just POLLIN: a hang-up may come alone, and the read below
            // then finds the end of file.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            Fd& fd = i == 0 ? out : err;
            const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            // End of file and a read error both close this pipe; the loop ends once both are
            // closed.
            if (got <= 0) {
                fd.Close();
                if (i == 1 && !errEndsInLine)
                    ++run.errLines;
                continue;
            }
            lastHeard = Clock::now();
            const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
            if (i == 0) {
                outBytes += chunk.size();
                // The piece that passes the limit is dropped whole: with a limit of 100 and 60
                // bytes taken, a piece of 50 leaves 60.
                if (outBytes > maxOutput) {
                    run.outputTooLarge = true;
                    return true;
                }
                if (control.onOutput)
                    control.onOutput(chunk);
                else
                    run.out += chunk;
            } else {
                run.errLines +=
                    static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
                // Remembered for the end of the pipe: "a\nb" gives one newline, and the unfinished
                // "b" then adds the second line.
                errEndsInLine = chunk.back() == '\n';
                if (run.err.size() < control.maxErrorBytes)
                    run.err += chunk.substr(0, control.maxErrorBytes - run.err.size());
            }
        }
    }
    return true;
}

// Waits (without reaping) for the child to end, asking control.stop and
// keeping to its idle timeout as Drain does. False when it is to be ended.
bool AwaitEnd(pid_t pid, const ChildControl& control, ChildRun& run) {
    if (!control.stop && control.idleTimeoutMs <= 0)
        return true;  // the blocking wait below
    // A pidfd turns readable when the process ends, so poll can wait for that with a time limit.
    // Where it cannot be opened, the caller's blocking wait takes over.
    const Fd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidFd.Get() < 0)
        return true;
    // The idle time starts afresh here and is not extended later, since no more output is read.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::max(control.idleTimeoutMs, 0));
    for (;;) {
        if (control.stop && control.stop())
            return false;
        int wait = control.stop ? ChildControl::kStopPollMs : -1;
        if (control.idleTimeoutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                run.timedOut = true;
                return false;
            }
            wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
        }
        pollfd fd{pidFd.Get(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, wait);
        // An interrupted or expired wait goes round again, so stop and the deadline are checked
        // before the next one.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
    }
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, std::size_t maxOutput,
                  const std::vector<std::string>& setEnv) {
    return RunChild(argv, maxOutput, setEnv, ChildControl{});
}

ChildRun RunChild(const std::vector<std::string>& argv, std::size_t maxOutput,
                  const std::vector<std::string>& setEnv, const ChildControl& control) {
    ChildRun run;
    Fd outRead, outWrite, errRead, errWrite;
    // If the second pipe fails, the first one's ends are closed by their owners on return.
    if (argv.empty() || !MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) {
        run.spawnError = argv.empty() ? EINVAL : errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 stay open across exec, while the close-on-exec originals vanish from
    // the child.
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
    if (!control.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, control.workingDirectory.c_str());
    // A group of its own, so that what the child starts in turn ends with
    // it, and no signal blocked that a thread of this process held back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means the child's own process id, so -pid names its group in the kills.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the group and the signal mask set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    CatchEndingSignals();
    // Held on this thread until the child is in the handler's list.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals)
        sigaddset(&ending, signal);
    // A signal directed here between the spawn and the entry in the table stays pending, and the
    // handler then finds the child. The old mask is put back on both the failing and the
    // succeeding path.
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    std::vector<std::string> args = argv;
    std::vector<std::string> env = ChildEnvironment(setEnv);
    pid_t pid = 0;
    // The pointer vectors are temporaries that live until this call has returned, which is long
    // enough.
    const int spawned = ::posix_spawnp(&pid, args.front().c_str(), &actions, &attributes,
                                       Pointers(args).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // This side's write ends must go, or Drain would never see the end of the pipes.
    outWrite.Close();
    errWrite.Close();
    if (spawned != 0) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        run.spawnError = spawned;
        return run;
    }
    int status = 0;
    // Keeps what a callback threw during Drain or the pipes' reading until the child is killed and
    // reaped, so that no zombie stays behind.
    std::exception_ptr failure;
    {
        const TrackedGroup tracked(pid);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (control.onPid)
            control.onPid(pid);
        bool finished = false;
        try {
            finished = Drain(outRead, errRead, maxOutput, control, run);
        } catch (...) {
            failure = std::current_exception();
        }
        // A child may close its pipes and still run: the same bounds hold
        // until it ends.
        if (finished && !failure && !run.outputTooLarge)
            finished = AwaitEnd(pid, control, run);
        // Output past the limit is tested by itself because Drain returns true for it. After a
        // normal end the group is left alone.
        if (run.outputTooLarge || !finished || failure)
            ::kill(-pid, SIGKILL);
        // Closed before waiting, so that a child still writing gets an error or SIGPIPE rather
        // than blocking on a full pipe.
        outRead.Close();
        errRead.Close();
        if (control.onPid)
            control.onPid(0);
        // Waited for without reaping first: until the group leaves the
        // signal handler's list its number cannot go to another process.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
    }
    // The tracking slot was freed at the end of the block above, so the process id may now be
    // given up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (status == -1) {
        run.exitStatus = -1;
        return run;
    }
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string ChildFailure(const ChildRun& run, const std::string& name) {
    // Checked before the status, which stays -1 when nothing was started.
    if (run.spawnError != 0)
        return run.spawnError == ENOENT ? name + " not found" : std::strerror(run.spawnError);
    if (run.exitStatus == 0)
        return {};
    std::string reason = run.err.substr(0, run.err.find('\n'));
    // Each prefix is tried once, in this order: for git, "error: git: x" becomes "x", but "git:
    // fatal: x" becomes "fatal: x".
    for (const std::string& prefix :
         {std::string("fatal: "), std::string("error: "), name + ": "}) {
        if (reason.starts_with(prefix))
            reason.erase(0, prefix.size());
    }
    if (reason.empty())
        reason = name + " failed with status " + std::to_string(run.exitStatus);
    return OneLine(reason);
}

}  // namespace twinscope
