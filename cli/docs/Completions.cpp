#include "cli/docs/Completions.h"

#include <string_view>
#include <vector>

#include "cli/OptionTable.h"

namespace twinscope::cli::docs {

namespace {

constexpr std::string_view kProgram = "twinscope-cli";
constexpr std::string_view kGenerated =
    "# Generated from the option table of twinscope-cli (cli/OptionTable.cpp); do not edit.\n";

// text inside single quotes of a POSIX shell (and of fish, which also
// takes a backslash as an escape there).
std::string SingleQuoted(std::string_view text, bool escapeBackslash) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += escapeBackslash ? "\\'" : "'\\''";
        else if (c == '\\' && escapeBackslash)
            out += "\\\\";
        else
            out += c;
    }
    return out + "'";
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<std::string> Names(const OptionSpec& o) {
    std::vector<std::string> names;
    if (!o.shortName.empty())
        names.emplace_back(o.shortName);
    if (!o.longName.empty())
        names.emplace_back(o.longName);
    return names;
}

// The names of the options whose value is of one of the kinds, as a case
// pattern of the shell ("--settings|--report").
std::string CasePattern(std::initializer_list<ValueKind> kinds) {
    std::string out;
    for (const OptionSpec& o : CliOptions()) {
        for (const ValueKind k : kinds) {
            if (o.kind != k)
                continue;
            for (const auto& name : Names(o))
                out += (out.empty() ? "" : "|") + name;
        }
    }
    return out;
}

}  // namespace

std::string BashCompletion() {
    std::vector<std::string> all;
    for (const OptionSpec& o : CliOptions()) {
        for (auto& name : Names(o))
            all.push_back(std::move(name));
    }
    std::string out = "# bash completion for twinscope-cli\n";
    out += kGenerated;
    out +=
        "\n"
        "_twinscope_cli()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" i\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    # --name=value arrives as three words when '=' breaks words (the\n"
        "    # default), as one when it does not.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\"\"\n"
        "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    elif [[ $cur == --*=* ]]; then\n"
        "        prev=${cur%%=*}\n"
        "        cur=${cur#*=}\n"
        "    fi\n"
        "    COMPREPLY=()\n"
        "    # After \"--\" every word is a path.\n"
        "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
        "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
        "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "            return 0\n"
        "        fi\n"
        "    done\n"
        "    case $prev in\n";
    for (const ValueKind kind : {ValueKind::Format, ValueKind::Language, ValueKind::FormatFile}) {
        out += "        " + CasePattern({kind}) + ")\n";
        out += "            mapfile -t COMPREPLY < <(compgen -W " +
               SingleQuoted(Joined(ValueChoices(kind)), false) + " -- \"$cur\")\n";
        out += "            return 0 ;;\n";
    }
    out += "        " + CasePattern({ValueKind::File}) + ")\n";
    out += "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
    out += "            return 0 ;;\n";
    out += "        " +
           CasePattern(
               {ValueKind::Number, ValueKind::Percent, ValueKind::Pattern, ValueKind::Revision}) +
           ")\n";
    out += "            return 0 ;;  # a number, a pattern or a revision: nothing to offer\n";
    out +=
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W " +
        SingleQuoted(Joined(all), false) +
        " -- \"$cur\")\n"
        "        return 0\n"
        "    fi\n"
        "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "}\n"
        "complete -o filenames -F _twinscope_cli " +
        std::string(kProgram) + "\n";
    return out;
}

std::string ZshCompletion() {
    // A description goes between [ and ]; a message between colons.
    auto bracketed = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '[' || c == ']' || c == ':' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };
    std::string out = "#compdef twinscope-cli\n";
    out += kGenerated;
    out += "\n_arguments -S \\\n";
    for (const OptionSpec& o : CliOptions()) {
        const auto names = Names(o);
        // A value in the same word or the next: "-t5" or "-t 5",
        // "--threshold=5" or "--threshold 5".
        std::vector<std::string> specs;
        for (const auto& name : names) {
            const bool isShort = name.size() == 2;
            const bool optional = o.kind == ValueKind::OptionalNumber;
            specs.push_back(name + (o.kind == ValueKind::None ? ""
                                    : optional                ? "=-"
                                    : isShort                 ? "+"
                                                              : "="));
        }
        std::string action;
        if (o.kind != ValueKind::None) {
            action = ":" + bracketed(o.valueName) + ":";
            if (o.kind == ValueKind::File)
                action += "_files";
            else if (const auto choices = ValueChoices(o.kind); !choices.empty())
                action += "(" + Joined(choices) + ")";
            else
                action += " ";
        }
        const std::string rest = "[" + bracketed(o.help) + "]" + action;
        std::string line = "  ";
        if (o.repeatable)
            line += "'*'";
        else if (names.size() > 1)
            line += SingleQuoted("(" + Joined(names) + ")", false);
        if (specs.size() > 1)
            line += "{" + specs[0] + "," + specs[1] + "}";
        else
            line += SingleQuoted(specs[0], false);
        line += SingleQuoted(rest, false);
        out += line + " \\\n";
    }
    out += "  '*:path:_files'\n";
    return out;
}

std::string FishCompletion() {
    std::string out = "# fish completions for twinscope-cli\n";
    out += kGenerated;
    out += "\n";
    for (const OptionSpec& o : CliOptions()) {
        std::string line = "complete -c " + std::string(kProgram);
        if (!o.shortName.empty())
            line += " -s " + std::string(o.shortName.substr(1));
        if (!o.longName.empty())
            line += " -l " + std::string(o.longName.substr(2));
        if (o.kind == ValueKind::File) {
            line += " -r -F";
        } else if (o.kind != ValueKind::None && o.kind != ValueKind::OptionalNumber) {
            line += " -x";
            if (const auto choices = ValueChoices(o.kind); !choices.empty())
                line += " -a " + SingleQuoted(Joined(choices), true);
        }
        line += " -d " + SingleQuoted(o.help, true);
        out += line + "\n";
    }
    return out;
}

}  // namespace twinscope::cli::docs
