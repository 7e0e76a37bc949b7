// Runs a helper program (git) and captures what it prints, without a shell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace twinscope::cli {

struct ChildRun {
    int spawnError = 0;           // errno when the program could not be started (ENOENT: not found)
    int exitStatus = -1;          // exit status; 128 + signal number when killed by a signal
    bool outputTooLarge = false;  // stdout passed maxOutput: the child was killed
    std::string out;              // all of stdout (up to maxOutput)
    std::string err;              // the start of stderr (the rest is read and dropped)
};

// Runs argv[0], looked up in PATH, with the arguments argv, standard input
// from /dev/null and the environment of this process plus LC_ALL=C, so that
// its messages can be recognised, and the "NAME=value" entries of setEnv,
// which replace variables of the same name. Waits for it to end.
ChildRun RunChild(const std::vector<std::string>& argv, std::size_t maxOutput,
                  const std::vector<std::string>& setEnv = {});

}  // namespace twinscope::cli
