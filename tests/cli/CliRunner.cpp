/*
 * Starts a program with a fixed environment, waits for it to end and hands back its exit status
 * and the bytes it wrote. The output goes into temporary files, which are read back by name after
 * the child has ended, so no pipe has to be emptied while it runs. A pseudo-terminal can take the
 * place of the stderr file; its text is then collected after the wait. ScratchDir owns the folder
 * the program works in, so files stay there from one run to the next until the object is
 * destroyed.
 */
#include "tests/cli/CliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace twinscope::clitest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string; afterwards
    // pattern holds the name of the new folder.
    std::string pattern = (fs::temp_directory_path() / "ts-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The overload with an error code does not throw when something cannot be removed, which
    // matters in a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a child is started. An existing file is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string ScratchDir::Read(const std::string& relative) const {
    // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path_ / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const fs::path& cwd, const RunSetup& setup) {
    const auto& env = setup.env;
    const std::string& program = setup.program;
    // Captures go beside cwd, not into it, so directory walks never see them.
    char outName[] = "/tmp/ts-cli-out-XXXXXX";
    char errName[] = "/tmp/ts-cli-err-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);

    // The child gets these variables and nothing from the environment of the test process.
    // LC_ALL=C keeps the system's error texts in the wording the tests compare with. An entry of
    // setup.env with the same name replaces the default.
    std::map<std::string, std::string> vars{{"PATH", "/usr/bin:/bin"},
                                            {"HOME", (cwd / "home").string()},
                                            {"XDG_CONFIG_HOME", (cwd / "xdg").string()},
                                            {"LC_ALL", "C"}};
    for (const auto& [k, v] : env)
        vars[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars)
        envStrings.push_back(k + "=" + v);
    // The pointers refer into envStrings, so they are taken only once that vector is complete; a
    // later push_back could move the strings. The same holds for argv below.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.stdoutPath.empty()) {
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    } else {
        // The file is opened without O_CREAT, so it has to exist already, as a device such as
        // /dev/full does.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.stdoutPath.c_str(),
                                         O_WRONLY, 0);
    }
    int master = -1;
    int slave = -1;
    if (setup.stderrIsTerminal) {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        }
        if (slave < 0)
            throw std::runtime_error("no pseudo-terminal");
        posix_spawn_file_actions_adddup2(&actions, slave, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    }
    // Standard input comes from a file, so that the child never waits on a
    // pipe that this process has not written yet.
    char inName[] = "/tmp/ts-cli-in-XXXXXX";
    if (setup.stdinBytes) {
        const int inFd = ::mkstemp(inName);
        ::close(inFd);
        std::ofstream(inName, std::ios::binary) << *setup.stdinBytes;
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inName, O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // File actions run in the order they were added, so the paths above are opened before the
    // folder changes. The program is executed after that, so a relative program path would count
    // from cwd.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    CliResult result;
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        // An exit with 2 gives 2; an end by signal 9 gives 128 + 9 = 137. If the spawn fails,
        // status stays -1.
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    result.out = Slurp(outName);
    result.err = Slurp(errName);
    if (setup.stderrIsTerminal) {
        // The child has ended; what it wrote waits in the terminal. The
        // terminal turns "\n" into "\r\n"; turn it back.
        ::close(slave);
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;  // EIO once the last writer is gone
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(master);
        // The stderr file got nothing in this mode, so err is rebuilt from the terminal text. Only
        // a CR directly before LF is dropped; the lone CR of a progress line stays.
        result.err.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            result.err += text[i];
        }
    }
    ::unlink(outName);
    ::unlink(errName);
    if (setup.stdinBytes)
        ::unlink(inName);
    return result;
}

}  // namespace twinscope::clitest
