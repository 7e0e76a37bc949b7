// Command-line options of twinscope-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace twinscope::cli {

// An output format is its row in the table of formats (ReportFormats.h):
// "text", clone classes for people, is the default; "matches" the window's
// match lines, byte for byte; the others are for tools and CI services.
struct ReportFormat;
using OutputFormat = const ReportFormat*;
OutputFormat TextFormat();

// Whether standard output gets colours: on a terminal unless switched off.
enum class ColorChoice { Auto, Never };

// Runs of short generic lines ("}", "break;") repeat everywhere, shapes or
// not; a copy needs this many tokens to count unless --min-tokens says otherwise.
inline constexpr int kDefaultMinTokens = 50;
// Lines between the pieces of a gapped copy, unless --max-gap says otherwise,
// and the most it may say.
inline constexpr int kDefaultMaxGap = 2;
inline constexpr int kMaxGapLimit = 9;

struct Options {
    std::vector<std::string> paths;           // as given, in order
    std::optional<int> threshold;             // -t / --threshold
    std::optional<std::string> settingsFile;  // --settings
    bool noSettings = false;                  // --no-settings
    std::optional<std::string> reportFile;    // --report
    OutputFormat format = TextFormat();
    bool formatGiven = false;  // --format named on the command line
    // -o FORMAT=FILE, in order; "-" names standard output.
    struct ExtraOutput {
        OutputFormat format;
        std::string file;
    };
    std::vector<ExtraOutput> outputs;
    std::optional<int> maxResults;          // --max-results N
    int showCode = 0;                       // --show-code[=N]: lines of code per class
    ColorChoice color = ColorChoice::Auto;  // --no-color
    bool failOnDuplicates = false;
    std::optional<double> failAbove;  // --fail-above PERCENT
    bool quiet = false;
    bool verbose = false;                      // -v: which rules each file got
    std::optional<std::string> lang;           // --lang NAME ("none": no comment rules)
    bool listLangs = false;                    // --list-langs
    bool noGit = false;                        // --no-git: walk directories on disk
    bool followLinks = false;                  // --follow-links: links out of a directory too
    std::vector<std::string> filesFrom;        // --files-from FILE, in order ("-": stdin)
    bool nulSeparated = false;                 // -0: --files-from names end in NUL
    std::optional<std::string> baseline;       // --baseline FILE
    std::optional<std::string> changedSince;   // --changed-since REF: classes touching the change
    bool staged = false;                       // --staged: the same for the staged change
    std::optional<std::string> baselineRef;    // --baseline-ref REF: the baseline as REF holds it
    std::optional<std::string> writeBaseline;  // --write-baseline FILE
    bool noIgnoreMarkers = false;              // --no-ignore-markers
    bool keepImports = false;                  // --keep-imports
    std::optional<int> jobs;                   // -j / --jobs N (default: the cores)
    bool shape = false;                        // --shape: match renamed copies
    bool tokens = false;                       // --tokens: match token runs, not lines
    bool withPairs = false;                    // --with-pairs: JSON lists the match pairs
    std::optional<int> minTokens;              // --min-tokens N
    std::optional<int> maxGap;                 // --max-gap G
    bool noConfig = false;                     // --no-config: no .twinscope.toml
    bool help = false;
    bool version = false;
    bool lsp = false;                   // --lsp: a language server on standard input and output
    bool mcp = false;                   // --mcp: an MCP server on standard input and output
    std::vector<std::string> includes;  // empty: DefaultIncludes()
    std::vector<std::string> excludes;
};

// Parses the arguments after the program name; raises CliError for an
// unknown option, a missing value or a bad value. Options and paths may be
// mixed; "--" ends the options.
Options ParseOptions(const std::vector<std::string>& args);

// File-name patterns taken from directories when no --include is given.
const std::vector<std::string>& DefaultIncludes();

std::string HelpText();

}  // namespace twinscope::cli
