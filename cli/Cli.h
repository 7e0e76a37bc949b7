// twinscope-cli from arguments to exit status.
#pragma once

#include <string>
#include <vector>

namespace twinscope::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDuplicates = 1;
inline constexpr int kExitError = 2;

struct Streams {
    // Filled only when the run succeeds; the caller writes it to stdout.
    std::string out;
    // Called for every line of stderr output (summary, notices, the error).
    // progress lines are written through it too, without a line end.
    void (*writeErr)(const std::string& text) = nullptr;
    bool errIsTerminal = false;
};

// args: the arguments after the program name. programPath: the CLI's own
// path, whose folder holds the window program's settings file.
int Run(const std::vector<std::string>& args, const std::string& programPath,
        const std::string& version, Streams& streams);

// The path of the running program (/proc/self/exe), or fallback.
std::string OwnProgramPath(const std::string& fallback);

}  // namespace twinscope::cli
