// GitHub Actions workflow commands: the runner turns each "::warning" line
// into an annotation on the first copy of a class, or with a baseline on
// each new copy of a known one.
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArtifactUri.h"
#include "cli/ClassSize.h"
#include "cli/CloneReport.h"

namespace twinscope::cli {

namespace {

// The runner decodes these in a command's message; a line break left as it
// is would end the command.
std::string EscapeData(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// In a property value ':' and ',' would end the value as well.
std::string EscapeProperty(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : EscapeData(text)) {
        if (c == ':')
            out += "%3A";
        else if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

// One "::warning" at the copy at, naming the class's other copies.
std::string Warning(const CloneReport& report, const std::vector<std::string>& paths,
                    const CloneClassPlaces& cloneClass, std::size_t at) {
    std::string properties;
    std::string message =
        ClassSizeText(cloneClass) + (cloneClass.gapped ? ", gapped," : "") + " also at ";
    bool firstOther = true;
    for (std::size_t i = 0; i < cloneClass.copies.size(); ++i) {
        const CopyPlace place = CiPlaceOf(report, cloneClass.copies[i]);
        const std::string* path =
            place.Known() ? &paths[static_cast<std::size_t>(place.file)] : nullptr;
        if (i == at) {
            if (path) {
                properties = "file=" + EscapeProperty(*path) +
                             ",line=" + std::to_string(place.firstLine) +
                             ",endLine=" + std::to_string(place.lastLine) + ",";
                if (place.HasColumns()) {
                    properties += "col=" + std::to_string(place.firstColumn) +
                                  ",endColumn=" + std::to_string(place.lastColumn) + ",";
                }
            }
            continue;
        }
        message += firstOther ? "" : ", ";
        firstOther = false;
        message += path ? *path + ":" + std::to_string(place.firstLine) : "an unknown place";
    }
    return "::warning " + properties + "title=Duplicated block::" + EscapeData(message) + "\n";
}

}  // namespace

void GithubOutput(const CloneReport& report, OutputSink& sink) {
    if (!report.classes)
        return;
    std::vector<std::string> paths;
    if (report.files) {
        paths.reserve(report.files->size());
        for (const auto& name : *report.files)
            paths.push_back(LocateArtifact(name, report.workingDirectory).path);
    }
    for (const auto& cloneClass : *report.classes) {
        // GitHub shows only the first few annotations of a step: with a
        // baseline they go to the classes that are new, and to the new
        // copies of known ones.
        if (!report.baselineUsed || !cloneClass.known) {
            sink.Put(Warning(report, paths, cloneClass, PrimaryCopy(report, cloneClass)));
            continue;
        }
        for (std::size_t i = 0; i < cloneClass.copies.size(); ++i) {
            if (IsNewCopy(report, cloneClass, cloneClass.copies[i]))
                sink.Put(Warning(report, paths, cloneClass, i));
        }
    }
}

}  // namespace twinscope::cli
