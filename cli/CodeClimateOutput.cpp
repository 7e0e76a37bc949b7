// GitLab Code Quality (the Code Climate issue format): one issue per copy, so
// that each copy is marked where it lies.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ArtifactUri.h"
#include "cli/CloneReport.h"

namespace twinscope::cli {

namespace {

// FNV-1a, 64 bits.
std::uint64_t Hash(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// GitLab tells issues apart by fingerprint, and compares them between a
// merge request and its target by it. The class fingerprint with the file
// and the copy's rank among the class's copies in that file stays the same
// when lines move or copies come and go in other files.
std::string IssueFingerprint(std::uint64_t classFingerprint, std::string_view path, int rank) {
    const std::string rankText = std::to_string(rank);
    std::uint64_t hash = Hash(path);
    hash = Hash(std::string_view("\0", 1), hash);
    hash = Hash(rankText, hash);
    return FingerprintHex(classFingerprint) + FingerprintHex(hash);
}

// "N lines duplicated in K places, also at b.c:40, c.c:7 and 3 more": the
// issue's own copy left out, a few others named.
std::string Description(const CloneReport& report, const std::vector<std::string>& paths,
                        const CloneClassPlaces& cloneClass, std::size_t own) {
    constexpr std::size_t kNamed = 5;
    std::string text = ClassMessage(cloneClass);
    std::size_t named = 0;
    for (std::size_t i = 0; i < cloneClass.copies.size() && named < kNamed; ++i) {
        const CopyPlace place = CiPlaceOf(report, cloneClass.copies[i]);
        if (i == own || !place.Known())
            continue;
        text += named == 0 ? ", also at " : ", ";
        text += paths[static_cast<std::size_t>(place.file)] + ":" + std::to_string(place.firstLine);
        ++named;
    }
    const std::size_t others = cloneClass.copies.empty() ? 0 : cloneClass.copies.size() - 1;
    if (named > 0 && others > named)
        text += " and " + std::to_string(others - named) + " more";
    return text;
}

// Lines, or for a token run positions with their columns.
std::string Region(const CopyPlace& place) {
    if (!place.HasColumns()) {
        return "\"lines\": {\"begin\": " + std::to_string(place.firstLine) +
               ", \"end\": " + std::to_string(place.lastLine) + "}";
    }
    return "\"positions\": {\"begin\": {\"line\": " + std::to_string(place.firstLine) +
           ", \"column\": " + std::to_string(place.firstColumn) +
           "}, \"end\": {\"line\": " + std::to_string(place.lastLine) +
           ", \"column\": " + std::to_string(place.lastColumn) + "}}";
}

}  // namespace

void CodeClimateOutput(const CloneReport& report, OutputSink& sink) {
    std::vector<std::string> paths;
    std::vector<std::string> jsonPaths;
    if (report.files) {
        for (const auto& name : *report.files) {
            paths.push_back(LocateArtifact(name, report.workingDirectory).path);
            jsonPaths.push_back(JsonString(paths.back()));
            // A path that is no valid UTF-8 also by its exact bytes.
            if (const std::string hex = NameBytesHex(paths.back()); !hex.empty())
                jsonPaths.back() += ", \"pathBytes\": \"" + hex + "\"";
        }
    }
    sink.Put("[");
    bool first = true;
    std::string out;
    std::map<int, int> ranks;  // per file, copies of the current class so far
    static const std::vector<CloneClassPlaces> kNone;
    for (const auto& cloneClass : report.classes ? *report.classes : kNone) {
        ranks.clear();
        for (std::size_t k = 0; k < cloneClass.copies.size(); ++k) {
            const ClonePlace& copy = cloneClass.copies[k];
            const CopyPlace place = CiPlaceOf(report, copy);
            if (!place.Known())
                continue;  // an issue needs a path
            const auto file = static_cast<std::size_t>(place.file);
            const int rank = ranks[place.file]++;
            out += first ? "\n" : ",\n";
            first = false;
            out +=
                "  {\"type\": \"issue\", \"check_name\": \"duplicate-block\", \"description\": " +
                JsonString(Description(report, paths, cloneClass, k)) +
                ", \"categories\": [\"Duplication\"], \"severity\": \"minor\", "
                "\"fingerprint\": \"" +
                IssueFingerprint(cloneClass.fingerprint, paths[file], rank) +
                "\", \"location\": {\"path\": " + jsonPaths[file] + ", " + Region(place) + "}}";
        }
        sink.Put(out);
        out.clear();
    }
    sink.Put(first ? "]\n" : "\n]\n");
}

}  // namespace twinscope::cli
