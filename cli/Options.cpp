#include "Options.h"

#include <climits>

#include "CliError.h"

namespace twinscope::cli {

// The languages of the bundled settings files are among them.
const std::vector<std::string>& DefaultIncludes() {
    static const std::vector<std::string> patterns{
        "*.c",   "*.h",    "*.cc",  "*.cpp", "*.cxx", "*.c++",   "*.hh",  "*.hpp",   "*.hxx",
        "*.h++", "*.inl",  "*.ipp", "*.m",   "*.mm",  "*.java",  "*.cs",  "*.js",    "*.ts",
        "*.go",  "*.rs",   "*.py",  "*.rb",  "*.php", "*.swift", "*.kt",  "*.scala", "*.pas",
        "*.pp",  "*.dpr",  "*.sql", "*.nsp", "*.nsn", "*.nss",   "*.nsc", "*.nsh",   "*.f",
        "*.for", "*.f77",  "*.f90", "*.f95", "*.f03", "*.f08",   "*.cob", "*.cbl",   "*.cpy",
        "*.sh",  "*.bash", "*.pl",  "*.pm",
    };
    return patterns;
}

namespace {

int ThresholdValue(const std::string& text) {
    long long v = 0;
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        if (c < '0' || c > '9')
            ok = false;
    }
    if (ok)
        v = std::stoll(text);
    if (!ok || v < 2 || v > INT_MAX) {
        throw CliError("bad threshold " + Quoted(text) + ": expected a whole number of 2 or more");
    }
    return static_cast<int>(v);
}

OutputFormat FormatValue(const std::string& text) {
    if (text == "text")
        return OutputFormat::Text;
    if (text == "json")
        return OutputFormat::Json;
    throw CliError("bad value " + Quoted(text) + " for --format: expected text or json");
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    bool optionsEnded = false;
    const std::size_t n = args.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" or "--name value"; "-t5" or "-t 5".
        std::string name = a;
        std::optional<std::string> inlineValue;
        if (a.starts_with("--")) {
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
        } else if (a.size() > 2 && a.starts_with("-t")) {
            name = "-t";
            inlineValue = a.substr(2);
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= n)
                throw CliError("option " + Quoted(name) + " needs a value");
            return args[++i];
        };
        auto noValue = [&]() {
            if (inlineValue)
                throw CliError("option " + Quoted(name) + " takes no value");
        };

        if (name == "-t" || name == "--threshold") {
            o.threshold = ThresholdValue(value());
        } else if (name == "--settings") {
            o.settingsFile = value();
            if (o.settingsFile->empty())
                throw CliError("option '--settings' needs a file name");
        } else if (name == "--no-settings") {
            noValue();
            o.noSettings = true;
        } else if (name == "--report") {
            o.reportFile = value();
            if (o.reportFile->empty())
                throw CliError("option '--report' needs a file name");
        } else if (name == "--format") {
            o.format = FormatValue(value());
        } else if (name == "--include") {
            o.includes.push_back(value());
        } else if (name == "--exclude") {
            o.excludes.push_back(value());
        } else if (name == "--fail-on-duplicates") {
            noValue();
            o.failOnDuplicates = true;
        } else if (name == "-q" || name == "--quiet") {
            noValue();
            o.quiet = true;
        } else if (name == "-h" || name == "--help") {
            noValue();
            o.help = true;
        } else if (name == "--version") {
            noValue();
            o.version = true;
        } else {
            throw CliError("unknown option " + Quoted(name) + " (see --help)");
        }
    }
    if (o.settingsFile && o.noSettings) {
        throw CliError("options '--settings' and '--no-settings' exclude each other");
    }
    return o;
}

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
        start = end + 1;
    }
    return "Usage: twinscope-cli [options] PATH...\n"
           "Finds duplicated blocks of source code.\n"
           "\n"
           "One PATH that is a file is analysed on its own. Several PATHs, or a\n"
           "directory, are joined into one listing (a header line \"0 NAME\" before\n"
           "each file), so that duplicates are found within and across files.\n"
           "Directories are walked recursively in byte order of their paths,\n"
           "without following symbolic links to directories.\n"
           "\n"
           "Options:\n"
           "  -t, --threshold N       report runs of at least N lines (N >= 2; default:\n"
           "                          MINLINES of the settings file when >= 2, else 5)\n"
           "      --settings FILE     read this settings file\n"
           "      --no-settings       read no settings file\n"
           "      --report FILE       also write the report (CR LF line ends) to FILE\n"
           "      --format text|json  standard output: match lines (default) or JSON\n"
           "      --include PATTERN   take files matching PATTERN from directories\n"
           "                          (repeatable; replaces the default list:\n"
           "                          " +
           wrapped +
           ")\n"
           "      --exclude PATTERN   skip files and directories matching PATTERN\n"
           "                          (repeatable)\n"
           "      --fail-on-duplicates  exit with status 1 when a duplicate is listed\n"
           "  -q, --quiet             no summary or progress on standard error\n"
           "  -h, --help              show this help\n"
           "      --version           show the version\n"
           "\n"
           "A pattern without '/' is matched against file names, one with '/' against\n"
           "the path below the directory given.\n"
           "\n"
           "Without --settings the settings file is twinscope.ini beside the program\n"
           "(as for the window program), else $XDG_CONFIG_HOME/twinscope/twinscope.ini.\n"
           "\n"
           "Exit status: 0 done, 1 duplicates found with --fail-on-duplicates,\n"
           "2 error (one line on standard error, nothing on standard output).\n";
}

}  // namespace twinscope::cli
