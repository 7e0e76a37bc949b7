// From the PATH arguments to the list of files to read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope::cli {

struct InputFiles {
    std::vector<std::string> files;  // names as given, directories expanded; each file once
    bool multiFileRun = false;       // several PATHs, or a directory
    // Files of directories and lists that look binary (LooksBinary), left out.
    std::vector<std::string> binarySkipped;
    // A name left out because it reaches a file met before under another.
    struct Repeat {
        std::string name;
        std::string first;  // the name the file was met under first
    };
    std::vector<Repeat> repeated;
};

// Receives a remark for standard error that is no error (one line, without
// the program name): how the files were found when git could not help.
using NoteSink = std::function<void(const std::string& text)>;

struct InputRequest {
    std::vector<std::string> paths;  // the PATH arguments, in order
    // Empty: every file that the table of languages knows by its name, in
    // any letter case (OLD.C and makefile too), as the rules and shapes read it.
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    bool useGit = true;                  // false: --no-git
    std::vector<std::string> filesFrom;  // --files-from lists of more PATHs ("-": standard input)
    bool nulSeparated = false;           // -0: the lists' names end in NUL
    std::string gitProgram = "git";      // looked up in PATH
    NoteSink note;                       // may be empty
    int jobs = HardwareJobs();           // threads that open the files
};

// A PATH naming a file is taken as given (whatever the patterns say). A
// directory contributes its regular files (symbolic links to files included)
// that match an include pattern and no exclude pattern, in byte order of
// their paths, named as the directory was given + "/" + the path below it;
// directories matching an exclude pattern are skipped.
//
// Inside a git work tree (and unless useGit is false) the files are the ones
// git lists: tracked files that still exist and new files that no ignore rule
// covers. Elsewhere, and when git fails or lists nothing at all, the
// directory is walked on disk, never following a symbolic link to a
// directory, so there are no loops; a failing git earns a note.
//
// The names of the filesFrom lists come after the PATHs, list after list,
// and are taken the same way, except that a listed file that looks binary is
// left out like one found in a directory; a PATH argument naming one is an
// error when several files are read (alone, the analysis refuses it as the
// window's Load does).
//
// A file is taken once: a name that reaches a file met before (the same
// device and inode, through another spelling, a link or a directory that
// holds it) is left out, and the first place counts.
//
// The files are opened (and their starts read) on up to request.jobs
// threads. Raises CliError for a missing or unreadable path, directory or
// list, for a directory without matching files, for no PATH at all and for
// nothing but binary files; a missing PATH or an empty directory is named
// before a file that cannot be opened.
InputFiles ExpandInputs(const InputRequest& request);

// The walk on disk alone, without notes (--no-git).
InputFiles ExpandInputs(const std::vector<std::string>& paths,
                        const std::vector<std::string>& includes,
                        const std::vector<std::string>& excludes);

// fnmatch over the file name, or over the path below the walked directory
// when the pattern holds a '/'.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath);

}  // namespace twinscope::cli
