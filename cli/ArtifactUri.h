// How the CI formats name a file: code scanning, annotations and code
// quality reports all want paths relative to the checkout, where the job
// runs, whatever form the user gave the name in ("src/a.c", "./src/a.c",
// "/abs/path/src/a.c").
#pragma once

#include <string>
#include <string_view>

namespace twinscope::cli {

struct ArtifactPath {
    // Relative: clean, without "." or ".." segments or doubled slashes.
    // Otherwise absolute and lexically normal.
    std::string path;
    bool relative = false;
};

// Names are resolved lexically against workingDir (absolute; empty for the
// process's own), never through the file system: a name that climbs out of
// the working directory, or an absolute one outside it, stays absolute.
ArtifactPath LocateArtifact(std::string_view name, std::string_view workingDir);

// Percent-encodes every byte but the unreserved characters, '/' and the
// sub-delimiters and '@' allowed in a path; ':' is encoded too, so that a
// relative reference never reads as a scheme.
std::string PercentEncodePath(std::string_view path);

struct ArtifactUri {
    std::string uri;  // relative reference, or a file:// URI
    bool relative = false;
};
ArtifactUri ArtifactUriOf(std::string_view name, std::string_view workingDir);

// The working directory (absolute; empty for the process's own) as a
// file:// URI ending in '/', the base of the relative references; empty
// when it is not known.
std::string WorkingDirUri(std::string_view workingDir);

}  // namespace twinscope::cli
