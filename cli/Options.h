// Command-line options of twinscope-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace twinscope::cli {

enum class OutputFormat { Text, Json };

struct Options {
    std::vector<std::string> paths;           // as given, in order
    std::optional<int> threshold;             // -t / --threshold
    std::optional<std::string> settingsFile;  // --settings
    bool noSettings = false;                  // --no-settings
    std::optional<std::string> reportFile;    // --report
    OutputFormat format = OutputFormat::Text;
    bool failOnDuplicates = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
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
