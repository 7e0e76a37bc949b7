// From the PATH arguments and --files-from lists to the list of files to
// read: the lists are read here, the walk is core's (core/FileWalk.h), and
// its notes and errors are worded for the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/FileWalk.h"
#include "engine/EngineJobs.h"

namespace twinscope::cli {

using InputFiles = WalkResult;

// Receives a remark for standard error that is no error (one line, without
// the program name): how the files were found when git could not help.
using NoteSink = std::function<void(const std::string& text)>;

struct InputRequest {
    std::vector<std::string> paths;  // the PATH arguments, in order
    // Empty: every file that the table of languages knows by its name.
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    bool useGit = true;                  // false: --no-git
    bool followLinks = false;            // --follow-links
    std::vector<std::string> filesFrom;  // --files-from lists of more PATHs ("-": standard input)
    bool nulSeparated = false;           // -0: the lists' names end in NUL
    std::string gitProgram = "git";      // looked up in PATH
    NoteSink note;                       // may be empty
    int jobs = HardwareJobs();           // threads that open the files
};

// WalkFiles over the PATHs and then the names of the filesFrom lists, list
// after list. The notes go to request.note (also those met before an
// error); raises CliError for the walk's error, for a list that cannot be
// read, and for no PATH at all.
InputFiles ExpandInputs(const InputRequest& request);

}  // namespace twinscope::cli
