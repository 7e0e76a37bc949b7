/*
 * Fetches one file's bytes from a git revision with a single git call in the working directory.
 * The revision is checked before git runs, an absolute path is made relative, and each failure
 * leaves as a CliError naming both file and revision.
 */
#include "cli/GitRevision.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/CliError.h"
#include "core/ChildProcess.h"
#include "core/GitProcess.h"

namespace twinscope::cli {

std::string FileAtRevision(const std::string& ref, const std::string& file, std::size_t maxBytes) {
    const std::string subject = Quoted(file) + " at " + Quoted(ref);
    if (ref.empty() || ref[0] == '-' || ref.find(':') != std::string::npos)
        throw CliError("bad revision " + Quoted(ref) + " for --baseline-ref");
    // "REF:./path" names the path from the working directory.
    std::filesystem::path path(file);
    // From the working directory /w, the file /w/ci/base.json becomes ci/base.json and is asked
    // for as REF:./ci/base.json.
    if (path.is_absolute()) {
        std::error_code ec;
        path = std::filesystem::relative(path, ec);
        if (ec || path.empty())
            throw CliError("cannot read " + subject +
                           ": the file is outside the working directory");
    }
    const ChildRun run = RunGitIn({}, {"cat-file", "blob", ref + ":./" + path.string()}, maxBytes);
    // Tested before the general failure, so that an oversized blob is reported with its limit.
    if (run.outputTooLarge) {
        throw CliError("cannot read " + subject + ": larger than " + std::to_string(maxBytes) +
                       " bytes");
    }
    if (const std::string failure = ChildFailure(run, "git"); !failure.empty())
        throw CliError("cannot read " + subject + ": " + failure);
    return run.out;
}

}  // namespace twinscope::cli
