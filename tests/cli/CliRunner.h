// Runs the built twinscope-cli in a scratch folder and captures what it did.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace twinscope::clitest {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes bytes to a file below the folder, creating folders on the way.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// Runs program (default: the built CLI) with args, the working folder cwd and
// an environment in which XDG_CONFIG_HOME and HOME point into cwd, plus the
// extra variables given, so that no settings file of the machine is read.
struct RunSetup {
    std::map<std::string, std::string> env;
    std::string program = TWINSCOPE_CLI_PATH;
    std::string stdoutPath;                 // a file to open as stdout instead of a capture
    bool stderrIsTerminal = false;          // stderr on a pseudo-terminal (read back as err)
    std::optional<std::string> stdinBytes;  // standard input; /dev/null when absent
};
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const RunSetup& setup);
inline CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                        const std::map<std::string, std::string>& env = {},
                        const std::string& program = TWINSCOPE_CLI_PATH) {
    RunSetup setup;
    setup.env = env;
    setup.program = program;
    return RunCli(args, cwd, setup);
}

}  // namespace twinscope::clitest
