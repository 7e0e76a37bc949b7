// twinscope-cli: finds duplicated blocks of source code from a terminal.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Cli.h"

namespace {

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

void WriteErr(const std::string& text) {
    WriteAll(STDERR_FILENO, text);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    twinscope::cli::Streams streams;
    streams.writeErr = &WriteErr;
    streams.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    const std::string self = twinscope::cli::OwnProgramPath(argc > 0 ? argv[0] : "twinscope-cli");
    int status = twinscope::cli::Run(args, self, TWINSCOPE_VERSION, streams);
    if (!WriteAll(STDOUT_FILENO, streams.out)) {
        WriteErr(std::string("twinscope-cli: cannot write to standard output: ") +
                 std::strerror(errno) + "\n");
        status = twinscope::cli::kExitError;
    }
    return status;
}
