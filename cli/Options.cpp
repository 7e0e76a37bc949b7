/*
 * Turns the argument list into an Options value and holds the text of --help. ParseOptions makes
 * one pass over the arguments: each is either a path or an option whose name must be in the option
 * table, and the small value functions check and convert what follows it. Rules that concern
 * several options together are checked after the pass, so the order of the arguments does not
 * matter to them. Bad input raises CliError, so a caller gets a complete Options or none.
 * DefaultIncludes supplies the file patterns that HelpText prints.
 */
#include "cli/Options.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "cli/CliError.h"
#include "cli/OptionTable.h"
#include "cli/ReportFormats.h"
#include "core/Languages.h"
#include "engine/SourceLanguages.h"

namespace twinscope::cli {

// Every ending and whole name of the table of languages, so that the walk
// takes each file that --list-langs names.
const std::vector<std::string>& DefaultIncludes() {
    // Collected once, on the first call, and kept for the run, so the reference returned stays
    // valid. The patterns are copied into strings of their own.
    static const std::vector<std::string> patterns = [] {
        std::vector<std::string> all;
        for (const SourceLanguage& language : SourceLanguages()) {
            for (const std::string_view pattern : PatternsOf(language))
                all.emplace_back(pattern);
        }
        return all;
    }();
    return patterns;
}

namespace {

// A whole number from min to INT_MAX, digits only (any number of leading
// zeros); nullopt for anything else.
std::optional<int> WholeNumber(const std::string& text, int min) {
    // Without this an empty text would pass the loop untouched and come out as 0, which a min of 0
    // accepts: "--max-gap=" would then mean "--max-gap=0".
    if (text.empty())
        return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        // Tested after every digit, so v is at most INT_MAX before the next multiplication and the
        // long long cannot overflow, however long the text is. "2147483648" is refused at its last
        // digit, when 214748364 * 10 + 8 passes INT_MAX; "007" gives 7, since leading zeros leave
        // v at 0.
        if (v > INT_MAX)
            return std::nullopt;
    }
    if (v < min)
        return std::nullopt;
    return static_cast<int>(v);
}

// A run has to be 2 lines or longer, so "1" and "0" fail here just as "abc" does, all with the
// same message.
int ThresholdValue(const std::string& text) {
    if (const auto v = WholeNumber(text, 2))
        return *v;
    throw CliError("bad threshold " + Quoted(text) + ": expected a whole number of 2 or more");
}

// name is the option as it was typed, "-j" or "--jobs", so the message repeats the form the user
// knows. min differs by option: 1 for --jobs and --show-code, 0 where zero has a meaning of its
// own, as for --max-results.
int CountValue(const std::string& name, const std::string& text, int min) {
    if (const auto v = WholeNumber(text, min))
        return *v;
    throw CliError("bad value " + Quoted(text) + " for " + name + ": expected a whole number of " +
                   std::to_string(min) + " or more");
}

// A percentage from 0 to 100: digits with at most one decimal point.
double PercentValue(const std::string& text) {
    bool digits = false;
    bool point = false;
    // With at most 20 characters, digits and one point only, the number stays far inside the range
    // of a double, so std::stod below cannot raise out_of_range.
    bool ok = !text.empty() && text.size() <= 20;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // Signs, blanks, exponents and a second point end up here. std::stod would accept some
            // of these, such as "1e1" or "+5", or stop quietly at the second point of "1.2.3", so
            // the text is checked before it is converted.
            ok = false;
        }
    }
    // digits keeps a lone "." away from std::stod, which would raise invalid_argument instead of
    // the CliError that callers expect. "12.5", ".5" and "5." all pass, as 12.5, 0.5 and 5.
    if (ok && digits) {
        const double v = std::stod(text);
        // Both ends count: "0" and "100" are taken, "100.5" goes on to the error.
        if (v >= 0 && v <= 100)
            return v;
    }
    throw CliError("bad value " + Quoted(text) +
                   " for --fail-above: expected a percentage from 0 to 100");
}

// option is the name as typed and serves the message only; --format and -o share this check and so
// accept the same format names.
OutputFormat FormatValue(const std::string& text, const std::string& option) {
    if (const ReportFormat* format = FindReportFormat(text))
        return format;
    const auto names = OutputFormatNames();
    std::string expected;
    // Nothing goes before the first name, " or " before the last and ", " before the others, so
    // three names a, b and c read "a, b or c".
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    throw CliError("bad value " + Quoted(text) + " for " + option + ": expected " + expected);
}

// An empty name can come from "--report=", from an empty argument or from "-o json=". Refusing it
// here reports the mistake under the option's name, before any file is opened. "-" passes like
// other names; what it means is up to each option.
std::string FileValue(const std::string& name, std::string text) {
    if (text.empty())
        throw CliError("option " + Quoted(name) + " needs a file name");
    return text;
}

}  // namespace

// args must not hold the program's own name: the loop starts at index 0 and would take it for a
// path. An empty list is no error here and gives an Options without paths.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    bool optionsEnded = false;
    const std::size_t n = args.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument count as paths, and so does everything after "--", so
        // that a file called "-t" can still be named. The test for an empty argument has to come
        // before a[0] is looked at.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" or "--name value"; "-t5" or "-t 5" (-j and -o too).
        std::string name = a;
        std::optional<std::string> inlineValue;
        if (a.starts_with("--")) {
            // Only the first '=' divides name and value, so "--output=json=a=b.json" gives the
            // name "--output" and the value "json=a=b.json".
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
        } else if (a.size() > 2 &&
                   (a.starts_with("-t") || a.starts_with("-j") || a.starts_with("-o"))) {
            name = a.substr(0, 2);
            inlineValue = a.substr(2);
        }
        // Checked before any value is fetched, so a mistyped option is reported as unknown and not
        // as one that lacks a value. Only names in the table get past this point.
        if (FindOption(name) == nullptr)
            throw CliError("unknown option " + Quoted(name) + " (see --help)");
        // Moves i on when the value is the next argument, so a branch may call it only once; a
        // second call would swallow another argument. The next argument is taken whatever it looks
        // like, which is what lets "--files-from -" work, but also makes "-t -q" a bad threshold
        // "-q".
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= n)
                throw CliError("option " + Quoted(name) + " needs a value");
            return args[++i];
        };
        // Each switch calls this first, so "--quiet=no" is an error and does not silently turn
        // quiet on.
        auto noValue = [&]() {
            if (inlineValue)
                throw CliError("option " + Quoted(name) + " takes no value");
        };

        if (name == "-t" || name == "--threshold") {
            o.threshold = ThresholdValue(value());
        } else if (name == "--settings") {
            o.settingsFile = FileValue(name, value());
        } else if (name == "--no-settings") {
            noValue();
            o.noSettings = true;
        } else if (name == "--report") {
            o.reportFile = FileValue(name, value());
        } else if (name == "--format") {
            o.format = FormatValue(value(), name);
            // Remembered apart from the format itself, because the default format does not lay
            // claim to standard output, while one asked for does; the check after the loop needs
            // the difference.
            o.formatGiven = true;
        } else if (name == "-o" || name == "--output") {
            const std::string text = value();
            const auto eq = text.find('=');
            // The value has a '=' of its own between format and file. Cutting at the first one
            // lets the file name contain more of them: "csv=a=b.csv" writes csv to "a=b.csv".
            if (eq == std::string::npos) {
                throw CliError("bad value " + Quoted(text) + " for " + name +
                               ": expected FORMAT=FILE (sarif=dups.sarif)");
            }
            o.outputs.push_back(
                {FormatValue(text.substr(0, eq), name), FileValue(name, text.substr(eq + 1))});
        } else if (name == "--show-code") {
            // Reads inlineValue directly and not through value(), since the number is optional: in
            // "--show-code 5" the 5 is left for the next round, where it becomes a path. Without a
            // number 10 lines are shown.
            o.showCode = inlineValue ? CountValue(name, *inlineValue, 1) : 10;
        } else if (name == "--max-results") {
            o.maxResults = CountValue(name, value(), 0);
        } else if (name == "--include") {
            o.includes.push_back(value());
        } else if (name == "--exclude") {
            o.excludes.push_back(value());
        } else if (name == "--fail-on-duplicates") {
            noValue();
            o.failOnDuplicates = true;
        } else if (name == "--fail-above") {
            o.failAbove = PercentValue(value());
        } else if (name == "--no-color") {
            noValue();
            o.color = ColorChoice::Never;
        } else if (name == "-v" || name == "--verbose") {
            noValue();
            o.verbose = true;
        } else if (name == "--lang") {
            o.lang = value();
            // "none" is let through without a lookup, as the word for no comment rules at all.
            if (*o.lang != "none" && FindLanguage(*o.lang) == nullptr) {
                throw CliError("unknown language " + Quoted(*o.lang) +
                               " for --lang (see --list-langs)");
            }
        } else if (name == "--list-langs") {
            noValue();
            o.listLangs = true;
        } else if (name == "--no-git") {
            noValue();
            o.noGit = true;
        } else if (name == "--follow-links") {
            noValue();
            o.followLinks = true;
        } else if (name == "--files-from") {
            std::string list = FileValue(name, value());
            // The first reader would use standard input up, leaving a second list with nothing to
            // read. Only "-" is checked; the same ordinary file may be listed twice.
            if (list == "-" &&
                std::find(o.filesFrom.begin(), o.filesFrom.end(), "-") != o.filesFrom.end()) {
                throw CliError(
                    "option '--files-from -' given twice: standard input can be read "
                    "only once");
            }
            o.filesFrom.push_back(std::move(list));
        } else if (name == "-0" || name == "--null") {
            noValue();
            o.nulSeparated = true;
        } else if (name == "--baseline") {
            o.baseline = FileValue(name, value());
        } else if (name == "--baseline-ref") {
            o.baselineRef = value();
        } else if (name == "--changed-since") {
            o.changedSince = value();
        } else if (name == "--staged") {
            noValue();
            o.staged = true;
        } else if (name == "--write-baseline") {
            o.writeBaseline = FileValue(name, value());
        } else if (name == "--no-ignore-markers") {
            noValue();
            o.noIgnoreMarkers = true;
        } else if (name == "--keep-imports") {
            noValue();
            o.keepImports = true;
        } else if (name == "-j" || name == "--jobs") {
            o.jobs = CountValue(name, value(), 1);
        } else if (name == "--shape") {
            noValue();
            o.shape = true;
        } else if (name == "--tokens") {
            noValue();
            o.tokens = true;
        } else if (name == "--with-pairs") {
            noValue();
            o.withPairs = true;
        } else if (name == "--min-tokens") {
            o.minTokens = CountValue(name, value(), 0);
        } else if (name == "--max-gap") {
            // The text is kept in a variable because the message below needs it again, and calling
            // value() a second time would take the next argument.
            const std::string text = value();
            o.maxGap = CountValue(name, text, 0);
            // CountValue only knows a lower bound, so the upper one is checked here, with a
            // message that names the whole range.
            if (*o.maxGap > kMaxGapLimit)
                throw CliError("bad value " + Quoted(text) + " for " + name +
                               ": expected a whole number from 0 to " +
                               std::to_string(kMaxGapLimit));
        } else if (name == "-q" || name == "--quiet") {
            noValue();
            o.quiet = true;
        } else if (name == "--no-config") {
            noValue();
            o.noConfig = true;
        } else if (name == "-h" || name == "--help") {
            noValue();
            o.help = true;
        } else if (name == "--version") {
            noValue();
            o.version = true;
        } else if (name == "--lsp") {
            noValue();
            o.lsp = true;
        } else if (name == "--mcp") {
            noValue();
            o.mcp = true;
        } else {
            // Reached only by a name that is in the option table but has no branch above, since
            // others were refused before the chain.
            throw CliError("unknown option " + Quoted(name) + " (see --help)");
        }
    }
    // Standard output takes one report: --format's, or one -o FORMAT=-.
    std::optional<std::string> toStdout;
    // toStdout holds the option that has claimed standard output, worded for the error message. It
    // stays empty when --format was not given, so "-o json=-" alone is fine and simply takes the
    // place of the default text report.
    if (o.formatGiven)
        toStdout = "--format " + std::string(ReportFormatOf(o.format).name);
    for (const auto& output : o.outputs) {
        if (output.file != "-")
            continue;
        const std::string named = "-o " + std::string(ReportFormatOf(output.format).name) + "=-";
        // A second claim is an error even when both name the same format: "--format json -o
        // json=-" is refused, as are two outputs to "-".
        if (toStdout) {
            throw CliError("cannot write two reports to standard output (" + *toStdout + " and " +
                           named + ")");
        }
        toStdout = named;
        // The format of the "-" output becomes the main one, so that o.format names what standard
        // output gets in either spelling. The entry itself stays in o.outputs with "-" as its
        // file.
        o.format = output.format;
    }
    if (o.settingsFile && o.noSettings) {
        throw CliError("options '--settings' and '--no-settings' exclude each other");
    }
    // A settings file brings comment rules for the whole listing, and --lang does the same for
    // every file, so only one of them can hold. --lang with --no-settings remains allowed.
    if (o.lang && o.settingsFile) {
        throw CliError("options '--lang' and '--settings' exclude each other");
    }
    // -0 only changes how the lists are cut into names, so without a list it would have no effect;
    // it is refused rather than ignored.
    if (o.nulSeparated && o.filesFrom.empty()) {
        throw CliError("option '-0' needs '--files-from'");
    }
    if (o.changedSince && o.staged) {
        throw CliError("options '--changed-since' and '--staged' exclude each other");
    }
    // Alone, --baseline-ref analyses the PATHs as REF holds them, which a list of names does not
    // provide. With --baseline it only decides where FILE is read from, so a list is then allowed.
    if (o.baselineRef && !o.baseline && !o.filesFrom.empty()) {
        throw CliError(
            "option '--baseline-ref' without '--baseline' takes PATHs, not "
            "'--files-from'");
    }
    return o;
}

// The wording is kept by hand, apart from the option table, so an option added or changed there
// needs its lines here too. Only the default patterns and the default of --max-gap are filled in
// from the code.
std::string HelpText() {
    std::string patterns;
    for (const auto& p : DefaultIncludes())
        patterns += (patterns.empty() ? "" : " ") + p;
    std::string wrapped;
    std::size_t column = 0;
    for (std::size_t start = 0; start < patterns.size();) {
        std::size_t end = patterns.find(' ', start);
        if (end == std::string::npos)
            end = patterns.size();
        const std::string word = patterns.substr(start, end - start);
        // The list starts in column 27; lines end by column 80.
        if (column > 0 && column + 1 + word.size() > 54) {
            wrapped += "\n                          ";
            column = 0;
        } else if (column > 0) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        // Skips the blank after the word. After the last word end is patterns.size(), so start
        // passes it and the loop ends.
        start = end + 1;
    }
    // Neighbouring literals are joined before any + applies, so each + here has a std::string on
    // one side; two literals with a + between them would not compile.
    return "Usage: twinscope-cli [options] PATH...\n"
           "Finds duplicated blocks of source code.\n"
           "\n"
           "One PATH that is a file is analysed on its own. Several PATHs, or a\n"
           "directory, are joined into one listing, so that duplicates are found\n"
           "within and across files. Inside a git work tree a directory is walked\n"
           "through git, so ignored files are skipped; elsewhere recursively, in\n"
           "byte order of the paths, without following links to directories.\n"
           "\n"
           "Output (standard output):\n"
           "      --format FORMAT     text: each block with every place it occurs\n"
           "                          (default); matches: the window program's match\n"
           "                          lines; json; sarif; github (workflow commands);\n"
           "                          codeclimate (GitLab Code Quality); xml (the CPD\n"
           "                          report); markdown; csv; html (one page)\n"
           "  -o, --output FORMAT=FILE  also write FORMAT to FILE ('-': standard\n"
           "                          output, in place of --format; repeatable)\n"
           "      --show-code[=N]     text: the first N lines (default 10) of each\n"
           "                          block under its places\n"
           "      --no-color          no colours (also when NO_COLOR is set)\n"
           "      --report FILE       also write the report (CR LF line ends) to FILE\n"
           "      --with-pairs        json: also list the window program's match pairs\n"
           "  -v, --verbose           name the comment rules of each file, and the\n"
           "                          files skipped as binary or named twice\n"
           "  -q, --quiet             no summary, progress or ignore-marker warnings on\n"
           "                          standard error\n"
           "\n"
           "What is compared:\n"
           "  -t, --threshold N       report runs of at least N lines (N >= 2; default:\n"
           "                          MINLINES of the settings file when >= 2, else 5)\n"
           "      --settings FILE     read this settings file (one set of rules for all)\n"
           "      --no-settings       read no settings file\n"
           "      --lang NAME         one language's comment rules for every file;\n"
           "                          'none' for no comment rules (see --list-langs)\n"
           "      --list-langs        list the languages and their file endings\n"
           "      --no-ignore-markers compare the lines between ignore markers too\n"
           "      --keep-imports      compare import, package, using, #include and\n"
           "                          use lines too\n"
           "      --shape             also match copies whose names, numbers and\n"
           "                          strings were changed\n"
           "      --min-tokens N      a block counts only with N tokens or more per\n"
           "                          copy (default: 50; 0 counts every block)\n"
           "      --tokens            match runs of tokens, not lines: re-wrapped and\n"
           "                          dense copies, from any column; --min-tokens is\n"
           "                          the threshold (at least 2)\n"
           "      --max-gap G         join the pieces of a copy with up to G lines\n"
           "                          inserted, removed or changed between them\n"
           "                          (0 to 9; default: " +
           std::to_string(kDefaultMaxGap) +
           "; 0: none)\n"
           "  -j, --jobs N            threads for reading and translating (default:\n"
           "                          the number of cores)\n"
           "\n"
           "Which files:\n"
           "      --include PATTERN   take files matching PATTERN from directories\n"
           "                          (repeatable; replaces the default list:\n"
           "                          " +
           wrapped +
           ")\n"
           "      --exclude PATTERN   skip files and directories matching PATTERN\n"
           "                          (repeatable)\n"
           "      --no-git            walk directories on disk even in a git work tree\n"
           "      --follow-links      also read files that links in a directory reach\n"
           "                          outside it\n"
           "      --files-from FILE   also read the names in FILE, one per line ('-':\n"
           "                          standard input; repeatable)\n"
           "  -0, --null              names in --files-from end in a NUL byte\n"
           "\n"
           "CI:\n"
           "      --fail-on-duplicates  exit with status 1 when a block is duplicated\n"
           "                          (with --baseline: a block or copy that is new)\n"
           "      --fail-above PERCENT  exit with status 1 when more than PERCENT of the\n"
           "                          executable lines are duplicated\n"
           "      --baseline FILE     mark blocks found in FILE as known\n"
           "      --baseline-ref REF  the blocks of the PATHs as the git revision REF\n"
           "                          holds them are known (origin/main, say); with\n"
           "                          --baseline: read FILE as REF holds it\n"
           "      --max-results N     SARIF holds the N largest blocks at most\n"
           "                          (default: 5000; 0 for every one)\n"
           "      --write-baseline FILE  write the blocks found to FILE\n"
           "      --changed-since REF  list only blocks with a copy in a file changed\n"
           "                          since the git revision REF\n"
           "      --staged            list only blocks with a copy in a staged file\n"
           "\n"
           "      --no-config         read no .twinscope.toml (the options a project\n"
           "                          fixes) from the working directory\n"
           "      --lsp               serve the language server protocol on standard\n"
           "                          input and output (diagnostics for copies)\n"
           "      --mcp               serve the Model Context Protocol on standard\n"
           "                          input and output, over the directory PATH\n"
           "  -h, --help              show this help\n"
           "      --version           show the version\n"
           "\n"
           "A pattern without '/' is matched against file names, one with '/' against\n"
           "the path below the directory given.\n"
           "\n"
           "A directory inside a git work tree is listed through git: tracked and new\n"
           "files, not the ignored ones.\n"
           "\n"
           "A file reached twice (by another name, a link, or in a directory also\n"
           "given) is read once, where it came first. Files of a directory or a list\n"
           "that look binary (a zero byte among their first 8192 bytes) are skipped;\n"
           "a PATH naming one is an error.\n"
           "\n"
           "Without --settings the settings file is twinscope.ini beside the program\n"
           "(as for the window program), else $XDG_CONFIG_HOME/twinscope/twinscope.ini.\n"
           "Without any settings file each file gets the comment rules of its language,\n"
           "chosen by its ending (see --list-langs).\n"
           "\n"
           "Exit status: 0 done, 1 --fail-on-duplicates or --fail-above tripped,\n"
           "2 error (one line on standard error, nothing on standard output).\n";
}

}  // namespace twinscope::cli
