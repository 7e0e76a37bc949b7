/*
 * Before anything is written, each target path is turned into an identity, and each new identity
 * is compared with those of the earlier targets. The first equal pair raises an error that quotes
 * both options and both paths.
 */
#include "cli/OutputTargets.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <variant>

#include "cli/CliError.h"

namespace twinscope::cli {

namespace {

namespace fs = std::filesystem;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// A file that exists by its inode; a new one by the path it will get, the
// dangling links on the way followed as the write follows them.
using Identity = std::variant<FileId, std::string>;

// stat follows links, so hard links and symbolic links to one existing file give the same FileId.
// Otherwise a string is returned, which never equals a FileId.
Identity IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return FileId{st.st_dev, st.st_ino};
    std::error_code ec;
    fs::path at = fs::absolute(path, ec);
    if (ec)
        return path;
    constexpr int kMaxLinks = 40;
    // The limit ends a cycle of links, which would otherwise be followed forever.
    for (int hop = 0; hop < kMaxLinks && fs::is_symlink(fs::symlink_status(at, ec)); ++hop) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            break;
        // A relative link target counts from the folder that holds the link, not from the working
        // directory.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    const fs::path resolved = fs::weakly_canonical(at, ec);
    return (ec ? at.lexically_normal() : resolved).string();
}

bool InPlace(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

void CheckOutputTargetsDistinct(const std::vector<OutputTarget>& targets) {
    std::vector<Identity> seen;
    seen.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        seen.push_back(IdentityOf(targets[i].path));
        // The identity is stored before this skip, so that seen[k] keeps belonging to targets[k].
        if (InPlace(targets[i].path))
            continue;
        for (std::size_t k = 0; k < i; ++k) {
            if (seen[k] == seen[i]) {
                throw CliError("options '" + targets[k].option + "' and '" + targets[i].option +
                               "' name the same file (" + Quoted(targets[k].path) + " and " +
                               Quoted(targets[i].path) + "); each output needs a file of its own");
            }
        }
    }
}

}  // namespace twinscope::cli
