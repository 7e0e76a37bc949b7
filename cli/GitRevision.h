// Files as a git revision holds them, for --baseline-ref.
#pragma once

#include <cstddef>
#include <string>

namespace twinscope::cli {

// The bytes of file (a path as given on the command line) as committed at
// the revision ref, read by `git cat-file blob REF:./FILE` in the working
// directory. Raises CliError naming the file and the revision when git is
// missing or fails (an unknown revision, a file it does not hold), when the
// blob is larger than maxBytes, and for a revision that could be taken for
// an option or that holds a ':'.
std::string FileAtRevision(const std::string& ref, const std::string& file, std::size_t maxBytes);

}  // namespace twinscope::cli
