// twinscope-cli: finds duplicated blocks of source code from a terminal.
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "engine/FileBytes.h"

namespace {

void WriteErr(const std::string& text) {
    twinscope::WriteAllBytes(STDERR_FILENO, text);
}

}  // namespace

int main(int argc, char** argv) {
    // The lists grow in blocks of up to a megabyte: growing the heap a few
    // blocks at a time spares most kernel calls. More padding would only keep
    // freed memory in each thread's arena (and, set at all, it also fixes the
    // size from which blocks are mapped on their own and unmapped when freed).
    ::mallopt(M_TOP_PAD, 4 << 20);
    // Fixed, that size would be 128 KB: every buffer of a file, a list or a
    // step's table above it mapped afresh, its pages faulted in one by one
    // and unmapped again, each unmapping stopping every thread of the run
    // for the address space. Kept in the heaps up to 32 MB, freed room is
    // reused: a run over a large tree is some 15 % faster for a few per cent
    // more peak memory.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int outError = 0;
    twinscope::cli::Streams streams;
    streams.writeOut = [&](std::string_view text) {
        if (outError == 0)
            outError = twinscope::WriteAllBytes(STDOUT_FILENO, text);
    };
    streams.writeErr = &WriteErr;
    streams.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    streams.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    streams.noColorEnv = std::getenv("NO_COLOR") != nullptr;
    const std::string self = twinscope::cli::OwnProgramPath(argc > 0 ? argv[0] : "twinscope-cli");
    int status = twinscope::cli::Run(args, self, TWINSCOPE_VERSION, streams);
    if (outError != 0) {
        WriteErr(std::string("twinscope-cli: cannot write to standard output: ") +
                 std::strerror(outError) + "\n");
        status = twinscope::cli::kExitError;
    }
    return status;
}
