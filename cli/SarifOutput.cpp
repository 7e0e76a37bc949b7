// SARIF 2.1.0 as code scanning services read it: relative artifact URIs on
// the base %SRCROOT% (the working directory), the first copy of a class as
// the result's location (with a baseline, a grown class's first new copy)
// and every other copy as a related location.
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArtifactUri.h"
#include "cli/Baseline.h"
#include "cli/CloneReport.h"
#include "cli/Utf16Columns.h"

namespace twinscope::cli {

namespace {

constexpr const char* kRuleId = "duplicate-block";
constexpr const char* kSourceRoot = "%SRCROOT%";
// Viewers show a result's related locations as a list, and services refuse
// results with too many of them.
constexpr std::size_t kMaxRelatedLocations = 100;
constexpr std::size_t kLinksInMessage = 5;

std::string Driver(const CloneReport& report) {
    std::string out = "      \"tool\": {\n        \"driver\": {\n";
    out += "          \"name\": \"twinscope-cli\",\n";
    if (const std::string_view home = TWINSCOPE_HOMEPAGE; !home.empty())
        out += "          \"informationUri\": " + JsonString(home) + ",\n";
    if (!report.version.empty())
        out += "          \"version\": " + JsonString(report.version) + ",\n";
    out += std::string("          \"rules\": [\n            {\n              \"id\": \"") +
           kRuleId +
           "\",\n"
           "              \"name\": \"DuplicateBlock\",\n"
           "              \"shortDescription\": {\"text\": \"Duplicated block of code\"},\n"
           "              \"fullDescription\": {\"text\": \"A run of consecutive lines that "
           "occurs again elsewhere, once comments and blanks are set aside.\"},\n"
           "              \"help\": {\"text\": \"The same block of lines is kept in more than one "
           "place, so a fix in one copy is easily missed in the others. Move it into one "
           "function, file or template that every place uses.\"},\n"
           "              \"defaultConfiguration\": {\"level\": \"warning\"},\n"
           "              \"properties\": {\"tags\": [\"maintainability\", \"duplication\"]}\n"
           "            }\n          ]\n        }\n      },\n";
    return out;
}

// The artifact location of every file, escaped once for all its copies.
std::vector<std::string> ArtifactLocations(const CloneReport& report) {
    std::vector<std::string> locations;
    // Without a file list there is nothing to index, and the empty result is fine as long as no
    // copy counts as placed.
    if (!report.files)
        return locations;
    locations.reserve(report.files->size());
    for (const auto& name : *report.files) {
        const ArtifactUri uri = ArtifactUriOf(name, report.workingDirectory);
        std::string text = "\"artifactLocation\": {\"uri\": " + JsonString(uri.uri);
        // Only a relative URI is resolved against the base; an absolute one stands alone.
        if (uri.relative)
            text += std::string(", \"uriBaseId\": \"") + kSourceRoot + "\"";
        // Each entry is a member without outer braces, ready to go inside a physicalLocation
        // object, and its position equals the file's index.
        locations.push_back(text + "}");
    }
    return locations;
}

// A token run's columns in UTF-16 code units; SARIF's end column is the one
// after the region.
std::string ColumnsOf(const CopyPlace& place, const Utf16Columns& columns) {
    if (!place.HasColumns())
        return "";
    return ", \"startColumn\": " +
           std::to_string(columns.Of(place.file, place.firstLine, place.firstColumn)) +
           ", \"endColumn\": " +
           std::to_string(columns.Of(place.lastFile, place.lastLine, place.lastColumn + 1));
}

// The byte columns of the token-run copies that will be written, converted.
Utf16Columns ColumnsOfCopies(const CloneReport& report) {
    Utf16Columns columns;
    if (!report.classes || !report.files)
        return columns;
    std::size_t written = 0;
    for (const auto& cloneClass : *report.classes) {
        if (report.maxResults > 0 && written++ == report.maxResults)
            break;
        if (!cloneClass.tokenRun)
            continue;
        for (const ClonePlace& copy : cloneClass.copies) {
            const CopyPlace place = CiPlaceOf(report, copy);
            if (!place.Known() || !place.HasColumns())
                continue;
            columns.Want(place.file, place.firstLine, place.firstColumn);
            columns.Want(place.lastFile, place.lastLine, place.lastColumn + 1);
        }
    }
    columns.Convert(*report.files);
    return columns;
}

// A copy without a known file gets a location without a physical place.
std::string PhysicalLocation(const CloneReport& report, const std::vector<std::string>& artifacts,
                             const Utf16Columns& columns, const ClonePlace& copy) {
    const CopyPlace place = CiPlaceOf(report, copy);
    if (!place.Known())
        return "";
    return "\"physicalLocation\": {" + artifacts[static_cast<std::size_t>(place.file)] +
           ", \"region\": {\"startLine\": " + std::to_string(place.firstLine) +
           ", \"endLine\": " + std::to_string(place.lastLine) + ColumnsOf(place, columns) + "}}";
}

// The message of a copy's location, "copy 2 of 3"; a copy that the baseline
// does not hold says so in the text and in a property for programs.
std::string CopyMessage(const CloneReport& report, const CloneClassPlaces& cloneClass,
                        std::size_t index) {
    const bool added = IsNewCopy(report, cloneClass, cloneClass.copies[index]);
    std::string text = "\"message\": {\"text\": \"copy " + std::to_string(index + 1) + " of " +
                       std::to_string(cloneClass.copies.size()) + (added ? ", new" : "") + "\"}";
    if (added)
        text += ", \"properties\": {\"newCopy\": true}";
    return text;
}

// Link text in a SARIF message: brackets would end it.
std::string LinkText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// "N lines duplicated in K places: [b.c:40](2), [c.c:7](3) and 3 more": the
// first related locations as links (by id), so that a viewer leads to them.
std::string ResultMessage(const CloneReport& report, const std::vector<std::string>& paths,
                          const CloneClassPlaces& cloneClass,
                          const std::vector<std::size_t>& related) {
    std::string text = ClassMessage(cloneClass);
    std::size_t linked = 0;
    for (const std::size_t i : related) {
        const CopyPlace place = CiPlaceOf(report, cloneClass.copies[i]);
        if (!place.Known())
            continue;
        if (linked == kLinksInMessage)
            break;
        text += linked == 0 ? ": " : ", ";
        text += "[" + LinkText(paths[static_cast<std::size_t>(place.file)]) + ":" +
                std::to_string(place.firstLine) + "](" + std::to_string(i + 1) + ")";
        ++linked;
    }
    // Every copy but the result's own location that has no link.
    const std::size_t others = cloneClass.copies.empty() ? 0 : cloneClass.copies.size() - 1;
    if (linked > 0 && others > linked)
        text += " and " + std::to_string(others - linked) + " more";
    if (related.size() < others)
        text +=
            " (" + std::to_string(others - related.size()) + " not listed as related locations)";
    return text;
}

void PutResult(const CloneReport& report, const std::vector<std::string>& artifacts,
               const Utf16Columns& columns, const std::vector<std::string>& paths,
               const CloneClassPlaces& cloneClass, bool first, OutputSink& sink) {
    const auto copies = cloneClass.copies.size();
    // A location that code scanning can show comes first; every other copy,
    // placed or not, is a related location, up to a bound.
    const std::size_t primary = PrimaryCopy(report, cloneClass);
    std::vector<std::size_t> related;
    for (std::size_t i = 0; i < copies && related.size() < kMaxRelatedLocations; ++i) {
        if (i != primary)
            related.push_back(i);
    }
    std::string out = first ? "\n" : ",\n";
    out += std::string("        {\n          \"ruleId\": \"") + kRuleId +
           "\",\n          \"ruleIndex\": 0,\n          \"level\": \"warning\",\n";
    out += "          \"message\": {\"text\": " +
           JsonString(ResultMessage(report, paths, cloneClass, related)) + "},\n";
    out += "          \"locations\": [";
    if (copies > 0) {
        out += '{';
        out += PhysicalLocation(report, artifacts, columns, cloneClass.copies[primary]);
        // Only a new copy needs a word here: the others are related locations.
        if (IsNewCopy(report, cloneClass, cloneClass.copies[primary])) {
            out += out.back() == '{' ? "" : ", ";
            out += CopyMessage(report, cloneClass, primary);
        }
        out += '}';
    }
    out += "],\n";
    if (copies > 1) {
        out += "          \"relatedLocations\": [";
        bool firstRelated = true;
        for (const std::size_t i : related) {
            const std::string physical =
                PhysicalLocation(report, artifacts, columns, cloneClass.copies[i]);
            out += firstRelated ? "\n" : ",\n";
            firstRelated = false;
            out += "            {\"id\": " + std::to_string(i + 1) + ", " + physical +
                   (physical.empty() ? "" : ", ") + CopyMessage(report, cloneClass, i) + "}";
        }
        out += "\n          ],\n";
    }
    out += "          \"partialFingerprints\": {\"twinscopeBlock/v1\": \"" +
           FingerprintHex(cloneClass.fingerprint) + "\"}";
    if (cloneClass.gapped)
        out += ",\n          \"properties\": {\"gapped\": true}";
    if (report.baselineUsed) {
        out += ",\n          \"baselineState\": ";
        // A known block with new copies is the same result, grown.
        out += !cloneClass.known              ? "\"new\""
               : NewCopyCount(cloneClass) > 0 ? "\"updated\""
                                              : "\"unchanged\"";
    }
    out += "\n        }";
    sink.Put(out);
}

}  // namespace

void SarifOutput(const CloneReport& report, OutputSink& sink) {
    std::string out =
        "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n";
    out += Driver(report);
    if (const std::string base = WorkingDirUri(report.workingDirectory); !base.empty()) {
        out += std::string("      \"originalUriBaseIds\": {\"") + kSourceRoot +
               "\": {\"uri\": " + JsonString(base) + "}},\n";
    }
    out += "      \"columnKind\": \"utf16CodeUnits\",\n";
    out += "      \"results\": [";
    sink.Put(out);
    const std::vector<std::string> artifacts = ArtifactLocations(report);
    const Utf16Columns columns = ColumnsOfCopies(report);
    std::vector<std::string> paths;
    if (report.files) {
        for (const auto& name : *report.files)
            paths.push_back(LocateArtifact(name, report.workingDirectory).path);
    }
    bool first = true;
    if (report.classes) {
        std::size_t written = 0;
        for (const auto& cloneClass : *report.classes) {
            if (report.maxResults > 0 && written++ == report.maxResults)
                break;  // the classes come largest first
            PutResult(report, artifacts, columns, paths, cloneClass, first, sink);
            first = false;
        }
    }
    sink.Put(first ? "]\n    }\n  ]\n}\n" : "\n      ]\n    }\n  ]\n}\n");
}

}  // namespace twinscope::cli
