#include "cli/OptionTable.h"

#include <array>

#include "core/Languages.h"

namespace twinscope::cli {

namespace {

using enum ValueKind;
using enum OptionGroup;

constexpr OptionSpec kOptions[] = {
    {"", "--format", Format, "FORMAT", false, Output,
     "what standard output gets: text (each duplicated block with its places, the default), "
     "matches (the window program's match lines), json, sarif, github (workflow commands) or "
     "codeclimate (GitLab Code Quality)"},
    {"", "--no-color", None, "", false, Output,
     "no colours in the text output (also when NO_COLOR is set or standard output is no "
     "terminal)"},
    {"", "--report", File, "FILE", false, Output,
     "also write the report, byte for byte as the window program's Save Report (CR LF line "
     "ends), to FILE; a regular file is replaced atomically"},
    {"-v", "--verbose", None, "", false, Output,
     "name the comment rules of each file on standard error"},
    {"-q", "--quiet", None, "", false, Output, "no summary and no progress line on standard error"},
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
    {"", "--shape", None, "", false, Comparison,
     "also match copies whose names, numbers and strings were changed"},
    {"", "--min-tokens", Number, "N", false, Comparison,
     "a block counts only when the lines of each copy hold N tokens or more"},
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
     "read the --baseline FILE as the git revision REF holds it (origin/main), so that a "
     "change cannot accept its own new blocks"},
    {"", "--write-baseline", File, "FILE", false, Ci,
     "write the fingerprints of the duplicated blocks found to FILE, as a baseline"},
    {"", "--no-config", None, "", false, General,
     "read no .twinscope.toml from the working directory"},
    {"-h", "--help", None, "", false, General, "show the usage and the options"},
    {"", "--version", None, "", false, General, "show the version"},
};

constexpr std::array<std::string_view, 6> kFormatNames{"text",  "matches", "json",
                                                       "sarif", "github",  "codeclimate"};

}  // namespace

std::span<const OptionSpec> CliOptions() {
    return kOptions;
}

const OptionSpec* FindOption(std::string_view name) {
    if (name.empty())
        return nullptr;
    for (const OptionSpec& o : kOptions) {
        if (name == o.shortName || name == o.longName)
            return &o;
    }
    return nullptr;
}

std::span<const std::string_view> OutputFormatNames() {
    return kFormatNames;
}

std::vector<std::string> ValueChoices(ValueKind kind) {
    std::vector<std::string> choices;
    if (kind == ValueKind::Format) {
        choices.assign(kFormatNames.begin(), kFormatNames.end());
    } else if (kind == ValueKind::Language) {
        for (const auto& language : BuiltInLanguages())
            choices.push_back(language.name);
        choices.emplace_back("none");
    }
    return choices;
}

}  // namespace twinscope::cli
