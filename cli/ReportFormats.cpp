#include "cli/ReportFormats.h"

#include <algorithm>
#include <string>

namespace twinscope::cli {

namespace {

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

// In the order of the help text. pairs, needsClasses.
constexpr ReportFormat kFormats[] = {
    {"text", OutputFormat::Text, &WriteText, Never, true},
    {"matches", OutputFormat::Matches, &WriteMatches, Always, false},
    {"json", OutputFormat::Json, &WriteJson, WithPairs, true},
    {"sarif", OutputFormat::Sarif, &WriteSarif, Never, true},
    {"github", OutputFormat::Github, &WriteGithub, Never, true},
    {"codeclimate", OutputFormat::CodeClimate, &WriteCodeClimate, Never, true},
    {"xml", OutputFormat::Xml, &CpdXmlOutput, Never, true},
    {"markdown", OutputFormat::Markdown, &MarkdownOutput, Never, true},
    {"csv", OutputFormat::Csv, &CsvOutput, Never, true},
    {"html", OutputFormat::Html, &HtmlOutput, Never, true},
};

}  // namespace

std::span<const ReportFormat> ReportFormats() {
    return kFormats;
}

const ReportFormat& ReportFormatOf(OutputFormat format) {
    const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const ReportFormat& f) { return f.format == format; });
    return row != std::end(kFormats) ? *row : kFormats[0];
}

bool NeedsPairs(const ReportFormat& format, bool withPairs) {
    return format.pairs == PairUse::Always || (format.pairs == PairUse::WithPairs && withPairs);
}

const ReportFormat* FindReportFormat(std::string_view name) {
    for (const ReportFormat& f : kFormats) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

}  // namespace twinscope::cli
