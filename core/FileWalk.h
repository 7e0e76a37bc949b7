// From the paths a user names to the list of files to read: directories
// expanded through git or on disk, files chosen by the table of languages or
// by patterns, each file once, binary ones left out. Both front ends walk
// their folders here; what goes wrong comes back as data for them to show.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope {

// A remark on how the files were found, or why the walk stopped.
struct WalkIssue {
    enum class Kind {
        // Notes: the walk went on.
        GitIgnoresAll,      // git ignores every file of a directory named on purpose: all are read
        GitFailed,          // git could not list a work tree's files: every file on disk is read
        GitWarned,          // git listed the files and warned (its first lines, then a count)
        RepositorySkipped,  // a submodule or nested repository that git lists as one name
        // Errors: the walk stopped.
        Unreadable,       // a path, directory or file cannot be opened or read
        NoMatchingFiles,  // a directory holds no file to take
        NamedBinary,      // a file named among several looks binary
        NoInputFiles,     // nothing left to read: no paths, or all found deleted or binary
    };
    Kind kind = Kind::Unreadable;
    std::string path;     // the directory or file concerned; empty when none is
    std::string message;  // one line, names quoted (core/MessageText.h), without a program name
};

struct WalkRequest {
    std::vector<std::string> paths;  // named by the user, in order
    // Names read from lists of files: taken after the paths, as paths are,
    // except that one that looks binary is left out like a file of a directory.
    std::vector<std::string> listed;
    // Empty: every file that the table of languages knows by its name, in
    // any letter case (OLD.C and makefile too), as the rules and shapes read it.
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    bool useGit = true;
    std::string gitProgram = "git";  // looked up in PATH
    int gitIdleTimeoutMs = 0;        // 0: GitIdleTimeoutMs(folder) (core/GitFiles.h)
    // Take the files that symbolic links in a directory reach outside it.
    bool followLinks = false;
    int jobs = HardwareJobs();  // threads that open the files
    // Asked between directory entries, git's names and file probes (on the
    // probing threads too, so at once from several), and every few tens of
    // milliseconds while git runs; true gives the walk up, git ended, with
    // WalkResult::cancelled set and no error. Empty: the walk goes to its end.
    std::function<bool()> cancelled;
};

struct WalkResult {
    std::vector<std::string> files;  // names as given, directories expanded; each file once
    bool multiFileRun = false;       // several paths, or a directory
    // Files of directories and lists that look binary (LooksBinary), left out.
    std::vector<std::string> binarySkipped;
    // Symbolic links in a directory to files outside it, left out without
    // followLinks; in byte order for each directory.
    std::vector<std::string> linksOutside;
    // Devices, FIFOs and sockets in a directory, and files of /proc and /sys
    // (a directory of theirs counts once), never read from a walk.
    std::vector<std::string> specialSkipped;
    // A name left out because it reaches a file met before under another.
    struct Repeat {
        std::string name;
        std::string first;  // the name the file was met under first
    };
    std::vector<Repeat> repeated;
    std::vector<WalkIssue> notes;    // in the order met, also when the walk stopped
    std::optional<WalkIssue> error;  // set: the walk stopped and the lists above are partial
    bool cancelled = false;          // request.cancelled said so: the lists above are partial
};

// A path naming a file is taken as given (whatever the patterns say). A
// directory contributes its regular files (symbolic links to files inside
// it included, to files outside it only with followLinks) that match an
// include pattern and no exclude pattern, in byte order of their paths,
// named as the directory was given + "/" + the path below it; directories
// matching an exclude pattern are skipped. What else matches (links out,
// devices, FIFOs, sockets, files of /proc and /sys) is counted, never read.
//
// Inside a git work tree (and unless useGit is false) the files are the ones
// git lists: tracked files that still exist and new files that no ignore rule
// covers; git's warnings, and each submodule it leaves out, earn a note, and
// a part of the tree it says it could not read stops the walk with the error
// the walk on disk meets there. Elsewhere, and when git fails, stays silent
// too long or lists nothing at all, the directory is walked on disk, never
// following a symbolic link to a directory, so there are no loops; a failing
// git earns a note.
//
// A file that looks binary is left out when a directory or a list gave it;
// a path naming one is an error when several files are read (alone, the
// analysis refuses it as the window's Load does).
//
// A file is taken once: a name that reaches a file met before (the same
// device and inode, through another spelling, a link or a directory that
// holds it) is left out, and the first place counts.
//
// The files are opened (and their starts read) on up to request.jobs
// threads. Stops with an error for a missing or unreadable path or
// directory, for a directory without matching files, for no path at all and
// for nothing but binary files; a missing path or an empty directory is
// named before a file that cannot be opened.
WalkResult WalkFiles(const WalkRequest& request);

// fnmatch over the file name, or over the path below the walked directory
// when the pattern holds a '/'.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath);

}  // namespace twinscope
