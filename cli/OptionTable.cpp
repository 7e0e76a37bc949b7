/*
 * Holds the command line's options as a constant table and answers lookups on it. ParseOptions
 * asks FindOption whether a name exists before it acts on it, and CliOptions hands out the rows
 * themselves. The values an option can be completed with are not stored in the rows:
 * OutputFormatNames and ValueChoices draw them from ReportFormats and BuiltInLanguages, so a
 * format or language added there joins the choices without a change here. The help sentences, in
 * contrast, name the formats by hand.
 */
#include "cli/OptionTable.h"

#include <array>

#include "cli/ReportFormats.h"
#include "core/Languages.h"

namespace twinscope::cli {

namespace {

using enum ValueKind;
using enum OptionGroup;

// Each row gives short name, long name, kind, value name, repeatable, group and help, in that
// order; an empty name means that the option has no such form. A row alone does not make an option
// work: ParseOptions needs a branch for its name too, or the name ends in the unknown-option
// error, and HelpText has its own wording to extend. The repeatable rows are those whose values
// ParseOptions appends to a list; for the other options that take a value, a later use replaces
// the earlier one.
constexpr OptionSpec kOptions[] = {
    {"", "--format", Format, "FORMAT", false, Output,
     "what standard output gets: text (each duplicated block with its places, the default), "
     "matches (the window program's match lines), json, sarif, github (workflow commands), "
     "codeclimate (GitLab Code Quality), xml (the CPD report), markdown, csv or html (one page for "
     "a browser)"},
    {"-o", "--output", FormatFile, "FORMAT=FILE", true, Output,
     "also write the report of FORMAT to FILE (- for standard output, in place of --format); "
     "a regular file is replaced atomically"},
    {"", "--show-code", OptionalNumber, "N", false, Output,
     "in the text output, show the first N lines (default: 10) of each duplicated block's "
     "first copy under its places"},
    {"", "--no-color", None, "", false, Output,
     "no colours in the text output (also when NO_COLOR is set or standard output is no "
     "terminal)"},
    {"", "--report", File, "FILE", false, Output,
     "also write the report, byte for byte as the window program's Save Report (CR LF line "
     "ends), to FILE; a regular file is replaced atomically"},
    {"", "--with-pairs", None, "", false, Output,
     "the JSON output also lists the window program's match pairs (duplicates, "
     "counts)"},
    {"-v", "--verbose", None, "", false, Output,
     "name the comment rules of each file on standard error"},
    {"-q", "--quiet", None, "", false, Output,
     "no summary, no progress line and no ignore-marker warnings on standard error"},
    {"-t", "--threshold", Number, "N", false, Comparison,
     "report runs of at least N executable lines, N from 2 up (default: MINLINES of the "
     "settings file when it is 2 or more, else 5)"},
    {"", "--settings", File, "FILE", false, Comparison,
     "read this settings file (the window program's format): its comment rules apply to the "
     "whole joined listing"},
    {"", "--no-settings", None, "", false, Comparison,
     "read no settings file: each file gets the comment rules of its language"},
    {"", "--lang", Language, "NAME", false, Comparison,
     "one language's comment rules for every file; none for no comment rules"},
    {"", "--list-langs", None, "", false, Comparison,
     "list the language sets with their file endings"},
    {"", "--no-ignore-markers", None, "", false, Comparison,
     "also compare the lines between twinscope:ignore-start and twinscope:ignore-end"},
    {"", "--keep-imports", None, "", false, Comparison,
     "also compare import, package, using, #include and use lines (left out by each "
     "language's rules)"},
    {"", "--shape", None, "", false, Comparison,
     "also match copies whose names, numbers and strings were changed"},
    {"", "--min-tokens", Number, "N", false, Comparison,
     "a block counts only when the lines of each copy hold N tokens or more"},
    {"", "--tokens", None, "", false, Comparison,
     "match runs of at least --min-tokens tokens (at least 2) whatever their line breaks, "
     "with their columns; executable lines are those holding a token"},
    {"", "--max-gap", Number, "G", false, Comparison,
     "join the pieces of a copy with up to G lines inserted, removed or changed between them "
     "(0 to 9; 0: none)"},
    {"-j", "--jobs", Number, "N", false, Comparison,
     "threads for reading and translating files (default: the number of cores); the output "
     "is the same for any N"},
    {"", "--include", Pattern, "PATTERN", true, Files,
     "take the files of directories that match PATTERN; replaces the default list of source "
     "endings"},
    {"", "--exclude", Pattern, "PATTERN", true, Files,
     "skip files, and whole directories, that match PATTERN"},
    {"", "--no-git", None, "", false, Files,
     "walk directories on disk, also inside a git work tree"},
    {"", "--follow-links", None, "", false, Files,
     "also read the files that symbolic links in a directory reach outside it"},
    {"", "--files-from", File, "FILE", true, Files,
     "also take the paths listed in FILE, one a line (-: standard input)"},
    {"-0", "--null", None, "", false, Files, "the names of the --files-from list end in NUL bytes"},
    {"", "--fail-on-duplicates", None, "", false, Ci,
     "exit status 1 when a duplicated block is found (with --baseline: a new one)"},
    {"", "--fail-above", Percent, "PERCENT", false, Ci,
     "exit status 1 when more than PERCENT of the executable lines are duplicated"},
    {"", "--baseline", File, "FILE", false, Ci,
     "mark each duplicated block known or new against the baseline FILE"},
    {"", "--baseline-ref", Revision, "REF", false, Ci,
     "mark each duplicated block known or new against the PATHs as the git revision REF holds "
     "them (origin/main), analysed alike; with --baseline, read FILE as REF holds it instead"},
    {"", "--changed-since", Revision, "REF", false, Ci,
     "list only the duplicated blocks with a copy in a file changed since the git revision REF"},
    {"", "--staged", None, "", false, Ci,
     "list only the duplicated blocks with a copy in a file of the staged change"},
    {"", "--max-results", Number, "N", false, Ci,
     "SARIF holds the N largest duplicated blocks at most (default: 5000; 0 for every one)"},
    {"", "--write-baseline", File, "FILE", false, Ci,
     "write the fingerprints of the duplicated blocks found to FILE, as a baseline"},
    {"", "--no-config", None, "", false, General,
     "read no .twinscope.toml from the working directory"},
    {"", "--lsp", None, "", false, General,
     "serve the language server protocol on standard input and output"},
    {"", "--mcp", None, "", false, General,
     "serve the Model Context Protocol on standard input and output, over the directory PATH "
     "(default: the current one)"},
    {"-h", "--help", None, "", false, General, "show the usage and the options"},
    {"", "--version", None, "", false, General, "show the version"},
};

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and needs no copy.
std::span<const OptionSpec> CliOptions() {
    return kOptions;
}

const OptionSpec* FindOption(std::string_view name) {
    // Rows without a short form hold an empty shortName, so an empty name would otherwise match
    // the first of them, --format.
    if (name.empty())
        return nullptr;
    for (const OptionSpec& o : kOptions) {
        // Whole names only: "-t" and "--threshold" find the same row, while "--thresh" and
        // "--threshold=5" find none. The caller has to cut off an attached value first.
        if (name == o.shortName || name == o.longName)
            return &o;
    }
    return nullptr;
}

std::span<const std::string_view> OutputFormatNames() {
    // Built on the first call and kept for the run, because the span returned only points into
    // this vector; with a plain local one the caller would be left with a dangling span.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const ReportFormat& f : ReportFormats())
            all.push_back(f.name);
        return all;
    }();
    return names;
}

std::vector<std::string> ValueChoices(ValueKind kind) {
    std::vector<std::string> choices;
    // Both kinds start with a format name and differ only in the ending: "sarif" is a complete
    // value for --format, whereas -o gets "sarif=", to which the file name is still to be added.
    if (kind == ValueKind::Format || kind == ValueKind::FormatFile) {
        for (const std::string_view name : OutputFormatNames())
            choices.push_back(std::string(name) + (kind == ValueKind::FormatFile ? "=" : ""));
    } else if (kind == ValueKind::Language) {
        for (const auto& language : BuiltInLanguages())
            choices.push_back(language.name);
        // Not one of the language sets but a word that ParseOptions accepts beside them, so it has
        // to be added by hand; it comes last.
        choices.emplace_back("none");
    }
    // Still empty for the kinds without a branch above, such as Number, File or Revision: their
    // values cannot be listed.
    return choices;
}

}  // namespace twinscope::cli
