// The output formats of twinscope-cli in one table: each format's name, its
// writer and what the run must find for it. --format, -o FORMAT=FILE, the
// help and the completions all read this table, so a format is one file
// with its writer and one row here.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/Analysis.h"
#include "cli/ClassesText.h"
#include "cli/CloneReport.h"
#include "cli/Options.h"
#include "cli/Output.h"

namespace twinscope::cli {

// Everything a writer may read of one run.
struct ReportContext {
    const AnalysisResult* result = nullptr;
    const RunInfo* run = nullptr;
    const TextStyle* style = nullptr;
    const CloneReport* clones = nullptr;
    // One line for standard error ("results dropped"), without its line end.
    std::function<void(const std::string&)> note;
};

using ReportWriter = void (*)(const ReportContext&, OutputSink&);

// Whether a format reads the window's match pairs, whose scan a run skips
// when no output reads them.
enum class PairUse {
    Never,
    Always,
    WithPairs,  // only with --with-pairs (JSON's "duplicates")
};

struct ReportFormat {
    std::string_view name;  // as --format and -o take it
    ReportWriter write;
    PairUse pairs;
    bool needsClasses;  // reads the clone classes
    bool renamings;     // reads which copies were renamed, and how (--shape)
};

// Whether format reads the match pairs in a run with or without --with-pairs.
bool NeedsPairs(const ReportFormat& format, bool withPairs);

// Every format, in the help text's order.
std::span<const ReportFormat> ReportFormats();
// The row of format; the text format's for none.
const ReportFormat& ReportFormatOf(OutputFormat format);
// Whether format is the window's match lines ("matches").
bool IsMatchLines(OutputFormat format);
// The row called name; nullptr when there is none.
const ReportFormat* FindReportFormat(std::string_view name);

// The formats' own writers, beside those of Output.h and CloneReport.h.
// The CPD report XML (root pmd-cpd), one duplication per class with the
// first copy's code.
void CpdXmlOutput(const ReportContext& context, OutputSink& sink);
// GitHub-flavoured Markdown for a pull-request comment or a job summary.
void MarkdownOutput(const ReportContext& context, OutputSink& sink);
// One CSV row per copy (RFC 4180).
void CsvOutput(const ReportContext& context, OutputSink& sink);
// One self-contained HTML page: the summary, the duplicated share per folder
// and file, and every class with its copies' code side by side.
void HtmlOutput(const ReportContext& context, OutputSink& sink);

}  // namespace twinscope::cli
