// From the PATH arguments to the list of files to read.
#pragma once

#include <string>
#include <vector>

namespace twinscope::cli {

struct InputFiles {
    std::vector<std::string> files;  // names as given, directories expanded
    bool multiFileRun = false;       // several PATHs, or a directory
};

// A PATH naming a file is taken as given (whatever the patterns say). A
// directory is walked recursively: its regular files (symbolic links to files
// included) that match an include pattern and no exclude pattern, in byte
// order of their paths; directories matching an exclude pattern are skipped,
// and symbolic links to directories are never followed, so there are no
// loops. Raises CliError for a missing or unreadable path or directory and
// for a directory without matching files.
InputFiles ExpandInputs(const std::vector<std::string>& paths,
                        const std::vector<std::string>& includes,
                        const std::vector<std::string>& excludes);

// fnmatch over the file name, or over the path below the walked directory
// when the pattern holds a '/'.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath);

}  // namespace twinscope::cli
