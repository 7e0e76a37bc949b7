#include "Inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "CliError.h"

namespace twinscope::cli {

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath) {
    for (const auto& p : patterns) {
        const std::string& subject = p.find('/') == std::string::npos ? name : relativePath;
        if (::fnmatch(p.c_str(), subject.c_str(), 0) == 0)
            return true;
    }
    return false;
}

namespace {

// Opening tells "cannot read" apart from "missing" before any work is done,
// so the run fails early with the system's reason.
void CheckReadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw CliError("cannot open " + Quoted(path) + ": " + std::strerror(errno));
    ::close(fd);
}

struct Walker {
    const std::vector<std::string>& includes;
    const std::vector<std::string>& excludes;
    std::vector<std::string> found;

    void Walk(const std::string& dir, const std::string& relative) {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
        if (!d) {
            throw CliError("cannot read directory " + Quoted(dir) + ": " + std::strerror(errno));
        }
        const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(d.get());
            if (e == nullptr) {
                if (errno != 0) {
                    throw CliError("cannot read directory " + Quoted(dir) + ": " +
                                   std::strerror(errno));
                }
                break;
            }
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = prefix + name;
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) {
                if (errno == ENOENT)
                    continue;  // vanished meanwhile
                // A path too long to reach, say: passing over it would hide
                // its file from the analysis.
                throw CliError("cannot open " + Quoted(path) + ": " + std::strerror(errno));
            }
            if (S_ISDIR(st.st_mode)) {
                if (!MatchesAny(excludes, name, rel))
                    Walk(path, rel);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                // Links to files count as files; links to directories are not
                // followed and dangling links name nothing to read.
                if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    continue;
            } else if (!S_ISREG(st.st_mode)) {
                continue;  // devices, pipes, sockets: reading them could block
            }
            if (MatchesAny(includes, name, rel) && !MatchesAny(excludes, name, rel)) {
                found.push_back(path);
            }
        }
    }
};

}  // namespace

InputFiles ExpandInputs(const std::vector<std::string>& paths,
                        const std::vector<std::string>& includes,
                        const std::vector<std::string>& excludes) {
    if (paths.empty())
        throw CliError("no input files (see --help)");
    InputFiles result;
    result.multiFileRun = paths.size() > 1;
    for (const auto& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            throw CliError("cannot open " + Quoted(path) + ": " + std::strerror(errno));
        }
        if (S_ISDIR(st.st_mode)) {
            result.multiFileRun = true;
            Walker walker{includes, excludes, {}};
            walker.Walk(path, "");
            if (walker.found.empty()) {
                throw CliError("no matching files in directory " + Quoted(path));
            }
            std::sort(walker.found.begin(), walker.found.end());
            for (const auto& f : walker.found)
                CheckReadable(f);
            result.files.insert(result.files.end(), walker.found.begin(), walker.found.end());
        } else if (S_ISREG(st.st_mode)) {
            CheckReadable(path);
            result.files.push_back(path);
        } else {
            throw CliError("cannot open " + Quoted(path) + ": not a regular file or directory");
        }
    }
    return result;
}

}  // namespace twinscope::cli
