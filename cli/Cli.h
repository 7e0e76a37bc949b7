// twinscope-cli from arguments to exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDuplicates = 1;
inline constexpr int kExitError = 2;

struct Streams {
    // stdout; called only once the run has succeeded (after the report was
    // written), so a failed run writes nothing there.
    std::function<void(std::string_view)> writeOut;
    // stderr: the summary, notices and the error line; progress lines too,
    // without a line end.
    std::function<void(const std::string&)> writeErr;
    bool errIsTerminal = false;
    bool outIsTerminal = false;  // colours for the text output
    bool noColorEnv = false;     // NO_COLOR is set (to anything)
};

// args: the arguments after the program name. programPath: the CLI's own
// path, whose folder holds the window program's settings file.
int Run(const std::vector<std::string>& args, const std::string& programPath,
        const std::string& version, Streams& streams);

// The path of the running program (/proc/self/exe), or fallback.
std::string OwnProgramPath(const std::string& fallback);

// The window program's settings file: beside a twinscope program in the
// CLI's own folder, so both programs installed together read one file.
std::optional<std::string> DefaultSettingsFile(const std::string& programPath);

// Raises CliError unless path is a regular file that can be opened.
void CheckSettingsReadable(const std::string& path);

}  // namespace twinscope::cli
