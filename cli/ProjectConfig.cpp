/*
 * Turns the project's TOML file into command-line arguments and merges them with those of the run,
 * so that one parser serves both. The given arguments are first scanned for the options and paths
 * they already name. Then each key of the file is looked up in the option table, checked for type
 * and range, and written as arguments unless the command line replaces it. The file's options go
 * in front, the given arguments follow, and the file's paths come last. In a build without toml++
 * the second half applies, where a config file that exists is an error unless the arguments rule
 * it out.
 */
#include "cli/ProjectConfig.h"

#include <toml++/toml.h>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>

#include "cli/CliError.h"
#include "cli/OptionTable.h"
#include "cli/Options.h"
#include "engine/FileBytes.h"

namespace twinscope::cli {

#if TWINSCOPE_HAVE_TOMLPLUSPLUS
namespace {

constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

// The options that args give (long names), and whether they name a path,
// read as ParseOptions reads them: a value option takes the next argument
// unless its value is in the same one, and "--" ends the options.
struct GivenOptions {
    // Long names even where args use the short form, so that they compare directly with "--" plus
    // a key of the file.
    std::set<std::string> names;
    bool paths = false;
    bool optionsEnded = false;  // a "--"
};

// A light scan that raises no errors. With {"--exclude", "gen", "src"} it records --exclude, skips
// "gen" as its value and sets paths because of "src".
GivenOptions Given(const std::vector<std::string>& args) {
    GivenOptions given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // What follows "--" is a path whatever it looks like, but a "--" at the very end names
            // none, so the file's paths still apply.
            given.paths = given.paths || i + 1 < args.size();
            given.optionsEnded = true;
            break;
        }
        // An empty argument and a lone "-" count as paths, not as options.
        if (a.empty() || a[0] != '-' || a == "-") {
            given.paths = true;
            continue;
        }
        std::string name = a;
        bool inlineValue = false;
        if (a.starts_with("--")) {
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = true;
            }
        } else if (a.size() > 2) {
            // A short option with its value attached: "-t8" is looked up as "-t", and the next
            // argument is not skipped.
            name = a.substr(0, 2);
            inlineValue = true;
        }
        const OptionSpec* option = FindOption(name);
        if (option == nullptr)
            continue;  // ParseOptions names it
        given.names.insert(std::string(option->longName));
        if (option->kind != ValueKind::None && !inlineValue)
            ++i;
    }
    return given;
}

// Whether the command line replaces the file's option name. The options
// that choose the comment rules exclude each other, so any of them on the
// command line replaces all of them.
bool Overridden(const GivenOptions& given, const std::string& name) {
    // With --lang on the command line, a settings key in the file is dropped too, since passing
    // both would combine options that exclude each other.
    static const std::set<std::string> kRules{"--settings", "--no-settings", "--lang"};
    if (kRules.contains(name)) {
        for (const auto& rule : kRules) {
            if (given.names.contains(rule))
                return true;
        }
    }
    return given.names.contains(name);
}

// Puts the config file's name and a line number in front of each message. Raise does not return,
// which is why the cases in ValueText need no break after it.
class ConfigError {
public:
    explicit ConfigError(std::string path) : path_(std::move(path)) {}
    [[noreturn]] void Raise(const toml::node& node, const std::string& message) const {
        Raise(node.source().begin.line, message);
    }
    [[noreturn]] void Raise(std::uint32_t line, const std::string& message) const {
        throw CliError(Quoted(path_) + " line " + std::to_string(line) + ": " + message);
    }

private:
    std::string path_;
};

// Fixed notation without a precision gives the shortest digits that read back as the same double,
// with no exponent: 2.50 becomes "2.5".
std::string NumberText(double v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

// The argument for one value of key, or a type error.
std::string ValueText(const ConfigError& error, const std::string& key, const OptionSpec& option,
                      const toml::node& value) {
    // value_exact converts nothing, so 6.0 or "6" is refused where a whole number is due. A switch
    // has no value text and leaves through the break to the error at the end.
    switch (option.kind) {
        case ValueKind::None:
            break;
        case ValueKind::Number:
        case ValueKind::OptionalNumber:
            if (const auto v = value.value_exact<std::int64_t>())
                return std::to_string(*v);
            error.Raise(value, Quoted(key) + " takes a whole number");
        case ValueKind::Percent:
            // Both TOML number types are accepted here, so that 5 and 5.5 can be written without
            // quotes or a forced decimal point.
            if (value.is_integer())
                return std::to_string(*value.value_exact<std::int64_t>());
            if (value.is_floating_point())
                return NumberText(*value.value_exact<double>());
            error.Raise(value, Quoted(key) + " takes a number");
        case ValueKind::File:
        case ValueKind::Pattern:
        case ValueKind::Format:
        case ValueKind::Language:
        case ValueKind::Revision:
        case ValueKind::FormatFile:
            if (const auto v = value.value_exact<std::string>())
                return *v;
            error.Raise(value,
                        Quoted(key) + (option.repeatable ? " takes a string or an array of them"
                                                         : " takes a string"));
    }
    error.Raise(value, Quoted(key) + " takes true or false");
}

// The values of a key that may hold a list: one string, or an array of them.
std::vector<const toml::node*> Items(const ConfigError& error, const std::string& key,
                                     const toml::node& value) {
    // The pointers lead into the parsed table and hold only while that table lives. Array elements
    // are checked here, but a single value is passed on unchecked, so the caller has to test its
    // type. An empty array gives no items.
    std::vector<const toml::node*> items;
    if (const toml::array* array = value.as_array()) {
        for (const toml::node& item : *array) {
            if (!item.is_string())
                error.Raise(item, Quoted(key) + " takes strings");
            items.push_back(&item);
        }
    } else {
        items.push_back(&value);
    }
    return items;
}

// The type and size are tested before the read, so that a folder, a FIFO or a huge file is refused
// without being opened. status follows links, so a link to a regular file is accepted and a
// dangling one is not. A file of exactly 1 MiB still passes.
std::string ConfigBytes(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::is_regular_file(status))
        throw CliError("project config " + Quoted(path) + " is not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        throw CliError("cannot read project config " + Quoted(path) + ": " + ec.message());
    if (size > kMaxConfigBytes)
        throw CliError("project config " + Quoted(path) + " is larger than 1 MiB");
    try {
        return ReadFileBytes(path);
    } catch (const std::exception& e) {
        // Read errors become CliError as well, so that callers have one type to handle.
        throw CliError(OneLine(e.what()));
    }
}

bool LeftAlone(const GivenOptions& given) {
    for (const char* skip : {"--no-config", "--help", "--version", "--list-langs"}) {
        if (given.names.contains(skip))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> WithProjectConfig(const std::vector<std::string>& args,
                                           const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself. A dangling link therefore counts as present and
    // ends in an error from ConfigBytes, rather than being passed over as if the project had no
    // config.
    if (LeftAlone(Given(args)) ||
        !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return args;
    return WithProjectConfigText(args, ConfigBytes(path), path);
}

// For example, args {"--threshold", "8"} and a file with threshold = 6, shape = true and paths =
// ["src"] give {"--shape", "--threshold", "8", "--", "src"}: the file's threshold is left out, and
// its paths are used because args name none.
std::vector<std::string> WithProjectConfigText(const std::vector<std::string>& args,
                                               std::string_view text, const std::string& path) {
    const GivenOptions given = Given(args);
    if (LeftAlone(given))
        return args;
    const ConfigError error(path);
    // toml++ 3.3 reaches an unreachable branch (undefined behaviour) when it
    // asks whether some characters beyond ASCII are blanks ("é", "、"), which
    // it does in keys, values and strings alike. Only ASCII reaches it; other
    // characters are written as \u escapes in double-quoted strings.
    if (const auto at = std::find_if(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        at != text.end()) {
        // Lines count from 1, so the line is one more than the number of newlines before the
        // character.
        const auto line = 1 + std::count(text.begin(), at, '\n');
        error.Raise(static_cast<std::uint32_t>(line),
                    "a character beyond ASCII; write it as \\uXXXX in a double-quoted string");
    }
    toml::table config;
    try {
        config = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        error.Raise(e.source().begin.line, OneLine(e.description()));
    }
    std::vector<std::string> options;
    std::vector<std::string> paths;
    // toml++ keeps the keys of a table sorted, so options are built, and the first error is found,
    // in key order rather than in the order of the file.
    for (const auto& [tomlKey, value] : config) {
        const std::string key(tomlKey.str());
        if (key == "paths") {
            for (const toml::node* item : Items(error, key, value)) {
                // Items tests only array elements, so a lone value such as paths = 3 is caught
                // here, before the dereference below.
                if (!item->is_string())
                    error.Raise(*item, "'paths' takes strings");
                paths.push_back(*item->value_exact<std::string>());
            }
            continue;
        }
        const std::string name = "--" + key;
        const OptionSpec* option = FindOption(name);
        // Only the exact long name is a valid key. General options and --list-langs belong to a
        // single run, so a file that holds them is refused as if the key were unknown.
        if (option == nullptr || option->longName != name ||
            option->group == OptionGroup::General || name == "--list-langs") {
            error.Raise(value, "unknown key " + Quoted(key));
        }
        std::vector<std::string> arguments;
        if (option->kind == ValueKind::None) {
            const auto on = value.value_exact<bool>();
            if (!on)
                error.Raise(value, Quoted(key) + " takes true or false");
            // false adds no argument, so it is the same as leaving the key out.
            if (*on)
                arguments.push_back(name);
        } else if (option->repeatable) {
            // The name is repeated before each item: exclude = ["a", "b"] becomes --exclude a
            // --exclude b.
            for (const toml::node* item : Items(error, key, value)) {
                arguments.push_back(name);
                arguments.push_back(ValueText(error, key, *option, *item));
            }
        } else if (option->kind == ValueKind::OptionalNumber) {
            // The number is joined to the name with "=", which keeps both in one argument.
            arguments = {name + "=" + ValueText(error, key, *option, value)};
        } else {
            arguments = {name, ValueText(error, key, *option, value)};
        }
        // The value's own rules (a threshold of 2 or more, a known language);
        // names, patterns and revisions have none of their own.
        const bool ruled =
            option->kind == ValueKind::Number || option->kind == ValueKind::Percent ||
            option->kind == ValueKind::Format || option->kind == ValueKind::Language ||
            option->kind == ValueKind::OptionalNumber;
        // ParseOptions is called only for the error it may raise, which then gets the file's line;
        // its result is dropped. The slice holds a name and its value, or the single joined
        // argument of an optional number.
        if (ruled && !arguments.empty()) {
            try {
                ParseOptions(
                    {arguments.begin(),
                     arguments.begin() + std::min<std::ptrdiff_t>(2, std::ssize(arguments))});
            } catch (const CliError& e) {
                error.Raise(value, e.what());
            }
        }
        // This comes after the checks, so a bad value in the file is reported even when the
        // command line replaces it.
        if (!Overridden(given, name))
            options.insert(options.end(), arguments.begin(), arguments.end());
    }
    // The file's options must come before args, because a "--" in args would turn anything after
    // it into paths.
    options.insert(options.end(), args.begin(), args.end());
    if (!given.paths && !paths.empty()) {
        // The "--" keeps a path that starts with "-" from being read as an option. If args already
        // hold one, a second would itself be taken for a path.
        if (!given.optionsEnded)
            options.emplace_back("--");
        options.insert(options.end(), paths.begin(), paths.end());
    }
    return options;
}

bool ProjectConfigSupported() {
    return true;
}

#else

// Without a parser a config file is not silently ignored, since the run would then differ from
// what the project asks for. These arguments are the way past it.
std::vector<std::string> WithProjectConfig(const std::vector<std::string>& args,
                                           const std::string& path) {
    for (const auto& a : args) {
        if (a == "--")
            break;
        if (a == "--no-config" || a == "--help" || a == "-h" || a == "--version" ||
            a == "--list-langs")
            return args;
    }
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        throw CliError("project config " + Quoted(path) +
                       " cannot be read: this twinscope-cli was built without toml++ "
                       "(pass --no-config to run without it)");
    }
    return args;
}

std::vector<std::string> WithProjectConfigText(const std::vector<std::string>&, std::string_view,
                                               const std::string& path) {
    throw CliError("project config " + Quoted(path) +
                   " cannot be read: this twinscope-cli was built without toml++");
}

bool ProjectConfigSupported() {
    return false;
}

#endif

}  // namespace twinscope::cli
