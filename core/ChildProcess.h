// Runs a helper program (git) and captures what it prints, without a shell.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope {

struct ChildRun {
    int spawnError = 0;           // errno when the program could not be started (ENOENT: not found)
    int exitStatus = -1;          // exit status; 128 + signal number when killed by a signal
    bool outputTooLarge = false;  // stdout passed maxOutput: the child was killed
    bool timedOut = false;        // silent for ChildControl::idleTimeoutMs: the child was killed
    std::string out;              // all of stdout (up to maxOutput)
    std::string err;              // the start of stderr (the rest is read and dropped)
    std::size_t errLines = 0;     // lines of all of stderr (a last one without '\n' counts)
};

// Runs argv[0], looked up in PATH, with the arguments argv, standard input
// from /dev/null and the environment of this process plus LC_ALL=C, so that
// its messages can be recognised, and the "NAME=value" entries of setEnv,
// which replace variables of the same name (a bare "NAME" removes it). Waits
// for it to end.
//
// The child runs in a process group of its own, and every end this side
// forces (output too large, silence, stop, a throwing onOutput) kills the
// whole group. While children run, SIGINT, SIGTERM and SIGHUP, where this
// process left them at their default, first kill the groups of the children
// and then end this process as they would have: no child is left behind
// blocked.
ChildRun RunChild(const std::vector<std::string>& argv, std::size_t maxOutput,
                  const std::vector<std::string>& setEnv = {});

// More say over a run, for a child that writes much or runs long.
struct ChildControl {
    static constexpr int kStopPollMs = 50;
    std::string workingDirectory;  // empty: this process's
    // Takes standard output piece by piece as it comes (ChildRun::out stays
    // empty; maxOutput still bounds the whole). What it throws ends the child
    // (SIGKILL), which is waited for, and then goes on to the caller.
    std::function<void(std::string_view)> onOutput;
    // Told the child's process id once it runs, and 0 before it is waited
    // for, so that a signal handler can pass a signal on to it meanwhile.
    std::function<void(pid_t)> onPid;
    // Asked before every wait for output, at least every kStopPollMs while
    // the child runs silent, and whenever a wait is interrupted by a signal;
    // true ends the child (SIGKILL) at once.
    std::function<bool()> stop;
    // Above 0: the child is ended (ChildRun::timedOut) once it has written
    // nothing to stdout or stderr for this many milliseconds.
    int idleTimeoutMs = 0;
    // How much of stderr ChildRun::err keeps.
    std::size_t maxErrorBytes = 4096;
};
ChildRun RunChild(const std::vector<std::string>& argv, std::size_t maxOutput,
                  const std::vector<std::string>& setEnv, const ChildControl& control);

// Why run failed, in one line for a message: "git not found", the first line
// of what the program said (without "fatal: ", "error: " or "NAME: "), or
// "NAME failed with status N"; empty when it ran and exited with status 0.
// name: the program as messages call it. Output past the limit is the
// caller's to word.
std::string ChildFailure(const ChildRun& run, const std::string& name);

}  // namespace twinscope
