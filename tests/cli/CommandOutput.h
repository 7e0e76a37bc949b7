// Runs a command for a test and takes what it printed, standard output and
// error together: the validators and the browser of the repository's
// scripts/ folder, or a Python one-liner that reads an output back.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace twinscope::clitest {

// The path of a script in the repository's scripts/ folder.
inline std::string ProjectScript(const std::string& name) {
    return TWINSCOPE_SOURCE_DIR "/scripts/" + name;
}

// The exit status (-1 when the command could not run or was killed) and the
// output of argv, each word passed as it is.
inline std::pair<int, std::string> CommandOutput(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& word : argv) {
        command += " '";
        for (const char c : word)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, "cannot start" + command};
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace twinscope::clitest
