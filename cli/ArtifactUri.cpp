/*
 * Turns file names into paths relative to the working directory where they lie inside it, and into
 * percent-encoded URI references. LocateArtifact makes the decision on path text alone, and
 * ArtifactUriOf encodes its answer. WorkingDirUri gives the base for the relative results, so both
 * must be called with the same working directory.
 */
#include "cli/ArtifactUri.h"

#include <filesystem>
#include <system_error>

namespace twinscope::cli {

namespace fs = std::filesystem;

namespace {

// Empty when the process's working directory cannot be told (removed, say).
fs::path WorkingDir(std::string_view given) {
    if (!given.empty())
        return fs::path(std::string(given)).lexically_normal();
    // The error_code overload reports failure as an empty path instead of throwing.
    std::error_code error;
    fs::path dir = fs::current_path(error);
    return error ? fs::path() : dir.lexically_normal();
}

// Compares whole path components, so "..a/b" stays inside. The directory itself counts as outside,
// since it names no file in it.
bool ClimbsOut(const fs::path& relative) {
    return relative.empty() || *relative.begin() == ".." || relative == ".";
}

}  // namespace

ArtifactPath LocateArtifact(std::string_view name, std::string_view workingDir) {
    const fs::path given{std::string(name)};
    const fs::path dir = WorkingDir(workingDir);
    fs::path absolute;
    if (given.is_relative()) {
        fs::path clean = given.lexically_normal();
        if (!ClimbsOut(clean))
            return {clean.string(), true};
        if (dir.empty())
            return {clean.string(), false};
        // A name may climb out and come back: in "/w/repo", "../repo/a.c" becomes "/w/repo/a.c"
        // and then "a.c" below.
        absolute = (dir / given).lexically_normal();
    } else {
        absolute = given.lexically_normal();
    }
    if (!dir.empty()) {
        fs::path inside = absolute.lexically_relative(dir);
        if (!ClimbsOut(inside))
            return {inside.string(), true};
    }
    return {absolute.string(), false};
}

std::string PercentEncodePath(std::string_view path) {
    static const char* const kHex = "0123456789ABCDEF";
    static constexpr std::string_view kKept = "-._~/!$&'()*+,;=@";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Unsigned, because a negative char would index kHex out of bounds below. Byte 0xC3 gives
        // "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || (c != 0 && kKept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

ArtifactUri ArtifactUriOf(std::string_view name, std::string_view workingDir) {
    const ArtifactPath place = LocateArtifact(name, workingDir);
    if (place.relative)
        return {PercentEncodePath(place.path), true};
    // Only an unknown working directory leaves a relative name here.
    if (!fs::path(place.path).is_absolute())
        return {PercentEncodePath(place.path), false};
    return {"file://" + PercentEncodePath(place.path), false};
}

std::string WorkingDirUri(std::string_view workingDir) {
    const fs::path dir = WorkingDir(workingDir);
    if (dir.empty())
        return "";
    std::string text = dir.string();
    // Without the final slash, resolving "src/a.c" against the base would replace the directory's
    // last segment.
    if (!text.ends_with('/'))
        text += '/';
    return "file://" + PercentEncodePath(text);
}

}  // namespace twinscope::cli
