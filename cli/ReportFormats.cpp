/*
 * Maps each output format to a writer with one common signature, and answers what a run must
 * compute for it. The small wrappers pick the parts of the context that their output function
 * needs, while the other writers take the whole context. Formats are passed around as pointers to
 * rows of a constant table, so they stay valid for the whole program.
 */
#include "cli/ReportFormats.h"

#include <algorithm>
#include <string>

namespace twinscope::cli {

namespace {

// The wrappers dereference the context's pointers without a test, so the caller must set those
// that the chosen format reads.
void WriteText(const ReportContext& c, OutputSink& sink) {
    ClassesTextOutput(*c.result, *c.style, sink);
}
void WriteMatches(const ReportContext& c, OutputSink& sink) {
    MatchesOutput(*c.result, sink);
}
void WriteJson(const ReportContext& c, OutputSink& sink) {
    JsonOutput(*c.result, *c.run, sink);
}
void WriteSarif(const ReportContext& c, OutputSink& sink) {
    SarifOutput(*c.clones, sink);
    // Without a class list the count is 0 and no note is sent. A maxResults of 0 sends none
    // either; with 100 and 250 classes the note says that 100 of the 250 are held.
    const std::size_t classes = c.clones->classes ? c.clones->classes->size() : 0;
    if (c.clones->maxResults > 0 && classes > c.clones->maxResults && c.note) {
        c.note("SARIF holds the " + std::to_string(c.clones->maxResults) + " largest of the " +
               std::to_string(classes) + " duplicated blocks (--max-results)");
    }
}
void WriteGithub(const ReportContext& c, OutputSink& sink) {
    GithubOutput(*c.clones, sink);
}
void WriteCodeClimate(const ReportContext& c, OutputSink& sink) {
    CodeClimateOutput(*c.clones, sink);
}

using enum PairUse;

// In the order of the help text; the first is the default. pairs,
// needsClasses, renamings.
constexpr ReportFormat kFormats[] = {
    {"text", &WriteText, Never, true, true},
    {"matches", &WriteMatches, Always, false, false},
    {"json", &WriteJson, WithPairs, true, true},
    {"sarif", &WriteSarif, Never, true, false},
    {"github", &WriteGithub, Never, true, false},
    {"codeclimate", &WriteCodeClimate, Never, true, false},
    {"xml", &CpdXmlOutput, Never, true, false},
    {"markdown", &MarkdownOutput, Never, true, false},
    {"csv", &CsvOutput, Never, true, false},
    {"html", &HtmlOutput, Never, true, true},
};

}  // namespace

std::span<const ReportFormat> ReportFormats() {
    return kFormats;
}

// This relies on the text format staying the first row.
OutputFormat TextFormat() {
    return &kFormats[0];
}

const ReportFormat& ReportFormatOf(OutputFormat format) {
    return format != nullptr ? *format : kFormats[0];
}

// Compares the writer, not the name. No format means text elsewhere, so nullptr gives false.
bool IsMatchLines(OutputFormat format) {
    return format != nullptr && format->write == &WriteMatches;
}

bool NeedsPairs(const ReportFormat& format, bool withPairs) {
    return format.pairs == PairUse::Always || (format.pairs == PairUse::WithPairs && withPairs);
}

// The match is exact and case-sensitive: "json" is found, "JSON" gives nullptr.
const ReportFormat* FindReportFormat(std::string_view name) {
    for (const ReportFormat& f : kFormats) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

}  // namespace twinscope::cli
