// The option table against the parser and the help text: the man page and
// the shell completions are written from the table, so every option that
// ParseOptions takes must be in it, with the right kind of value, and
// nothing else.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cli/CliError.h"
#include "cli/OptionTable.h"
#include "cli/Options.h"

namespace twinscope::cli {
namespace {

std::vector<std::string> Names(const OptionSpec& o) {
    std::vector<std::string> names;
    for (const std::string_view name : {o.shortName, o.longName}) {
        if (!name.empty())
            names.emplace_back(name);
    }
    return names;
}

// A value the parser takes for an option of kind.
std::string SampleValue(ValueKind kind) {
    switch (kind) {
        case ValueKind::Number:
        case ValueKind::Percent:
        case ValueKind::OptionalNumber:
            return "5";
        case ValueKind::Pattern:
            return "*.c";
        case ValueKind::Revision:
            return "HEAD";
        case ValueKind::FormatFile:
            return "sarif=out.sarif";
        case ValueKind::None:
        case ValueKind::File:
        case ValueKind::Format:
        case ValueKind::Language:
            break;
    }
    const auto choices = ValueChoices(kind);
    return choices.empty() ? "f" : choices.front();
}

// args with what an option needs beside it (-0 needs --files-from).
std::vector<std::string> WithContext(const OptionSpec& o, std::vector<std::string> args) {
    if (o.longName == "--null")
        args.insert(args.begin(), {"--files-from", "list"});
    if (o.longName == "--baseline-ref")
        args.insert(args.begin(), {"--baseline", "base.json"});
    return args;
}

std::string ParseError(const std::vector<std::string>& args) {
    try {
        ParseOptions(args);
    } catch (const CliError& e) {
        return e.what();
    }
    return "";
}

TEST(OptionTable, EveryOptionParsesWithTheValueItsKindSays) {
    for (const OptionSpec& o : CliOptions()) {
        for (const auto& name : Names(o)) {
            SCOPED_TRACE(name);
            if (o.kind == ValueKind::None) {
                EXPECT_EQ(ParseError(WithContext(o, {name})), "");
                if (name.starts_with("--")) {
                    EXPECT_EQ(ParseError(WithContext(o, {name + "=x"})),
                              "option '" + name + "' takes no value");
                }
                continue;
            }
            const std::string value = SampleValue(o.kind);
            if (o.kind == ValueKind::OptionalNumber) {
                // The value only in the same word; the next one is a path.
                EXPECT_EQ(ParseError(WithContext(o, {name})), "");
                EXPECT_EQ(ParseError(WithContext(o, {name + "=" + value})), "");
                EXPECT_EQ(ParseOptions({name, value}).paths, std::vector<std::string>{value});
                continue;
            }
            EXPECT_EQ(ParseError(WithContext(o, {name, value})), "");
            EXPECT_EQ(ParseError(WithContext(o, {name})), "option '" + name + "' needs a value");
            // The same word: "--name=value", and for -t and -j "-t5".
            EXPECT_EQ(ParseError(WithContext(
                          o, {name.starts_with("--") ? name + "=" + value : name + value})),
                      "");
            EXPECT_FALSE(o.valueName.empty());
        }
        EXPECT_EQ(o.kind == ValueKind::None, o.valueName.empty()) << o.longName;
    }
}

TEST(OptionTable, NamesAreUniqueAndOthersAreRefused) {
    std::set<std::string> seen;
    for (const OptionSpec& o : CliOptions()) {
        EXPECT_FALSE(o.longName.empty());
        for (const auto& name : Names(o)) {
            EXPECT_TRUE(seen.insert(name).second) << name;
            EXPECT_EQ(FindOption(name), &o);
        }
        EXPECT_FALSE(o.help.empty());
        EXPECT_NE(o.help.back(), '.') << o.longName;
    }
    for (const std::string name : {"--thresh", "--Format", "-x", "--", "-T", "--no-colour"}) {
        EXPECT_EQ(FindOption(name), nullptr) << name;
        if (name != "--") {
            EXPECT_EQ(ParseError({name}), "unknown option '" + name + "' (see --help)");
        }
    }
}

TEST(OptionTable, ChoicesAreWhatTheParserTakes) {
    std::set<OutputFormat> formats;
    for (const auto& name : ValueChoices(ValueKind::Format))
        formats.insert(ParseOptions({"--format", name}).format);
    EXPECT_EQ(formats.size(), ValueChoices(ValueKind::Format).size());
    EXPECT_EQ(formats.size(), 10u);  // every row of the table of formats
    EXPECT_NE(ParseError({"--format", "yaml"}), "");
    for (const auto& choice : ValueChoices(ValueKind::FormatFile))
        EXPECT_EQ(ParseError({"-o", choice + "out"}), "") << choice;

    const auto langs = ValueChoices(ValueKind::Language);
    ASSERT_FALSE(langs.empty());
    EXPECT_EQ(langs.back(), "none");
    for (const auto& name : langs)
        EXPECT_EQ(ParseError({"--lang", name}), "") << name;
    EXPECT_TRUE(ValueChoices(ValueKind::File).empty());
}

// The hand-written --help names the same options as the table: an option
// line "  -t, --threshold N" or "      --format FORMAT" for each.
TEST(OptionTable, HelpTextListsExactlyTheTable) {
    const std::string help = HelpText();
    const std::regex line("\n  (-[a-z0-9]), (--[a-z-]+)|\n      (--[a-z-]+)");
    std::set<std::string> inHelp;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), line);
         it != std::sregex_iterator(); ++it) {
        for (std::size_t group = 1; group <= 3; ++group) {
            if ((*it)[group].matched)
                inHelp.insert((*it)[group].str());
        }
    }
    std::set<std::string> inTable;
    for (const OptionSpec& o : CliOptions()) {
        for (const auto& name : Names(o))
            inTable.insert(name);
    }
    EXPECT_EQ(inHelp, inTable);
}

}  // namespace
}  // namespace twinscope::cli
