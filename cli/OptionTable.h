// The options of twinscope-cli in one table: names, what value each takes and
// a line of help. ParseOptions accepts exactly these names; the man page and
// the shell completions are generated from the same table, so they cannot
// offer an option that the parser refuses or miss one that it takes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope::cli {

// What follows an option. None: a switch. The others take one value, in the
// next argument or after '=' (and right after -t, -j and -o: "-t5").
enum class ValueKind {
    None,
    Number,      // a whole number
    Percent,     // 0 to 100, decimals allowed
    File,        // a file name
    Pattern,     // a shell pattern
    Format,      // one of OutputFormatNames()
    Language,    // a built-in language set or "none"
    Revision,    // a git revision ("origin/main")
    FormatFile,  // FORMAT=FILE: one of OutputFormatNames(), '=', a file name or "-"
    // A whole number after '=' only ("--show-code=5"), or none at all: the
    // next argument is never taken as the value.
    OptionalNumber,
};

// Where the help and the man page list an option.
enum class OptionGroup { Output, Comparison, Files, Ci, General };

struct OptionSpec {
    std::string_view shortName;  // "-t", or empty
    std::string_view longName;   // "--threshold", or empty
    ValueKind kind;
    std::string_view valueName;  // "N", "FILE": how help texts name the value; empty for None
    bool repeatable;             // every use adds to a list
    OptionGroup group;
    std::string_view help;  // one sentence, lower case first, no closing full stop
};

// Every option, in the order of the help text.
std::span<const OptionSpec> CliOptions();

// The option called name ("-t" or "--threshold", without any "=value");
// nullptr when there is none.
const OptionSpec* FindOption(std::string_view name);

// The names that --format takes, in the help text's order.
std::span<const std::string_view> OutputFormatNames();

// The values that complete an option of kind: the formats, the language sets
// and "none", the formats with '=' after them; empty for free values
// (numbers, patterns, files).
std::vector<std::string> ValueChoices(ValueKind kind);

}  // namespace twinscope::cli
