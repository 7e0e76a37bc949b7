// The files a run writes, told apart by what they are rather than how they
// are named, so that two outputs never replace one another.
#pragma once

#include <string>
#include <vector>

namespace twinscope::cli {

struct OutputTarget {
    std::string option;  // as the message names it: "--report", "-o json"
    std::string path;
};

// Raises CliError when two targets are the same file: the same device and
// inode where the path reaches a file (through links), else the same
// absolute path once "." and ".." and the links of its existing folders are
// resolved. Character devices (a terminal, /dev/null) are written in place
// and lose nothing; any number of outputs may name them.
void CheckOutputTargetsDistinct(const std::vector<OutputTarget>& targets);

}  // namespace twinscope::cli
