#include "core/Settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/IniFile.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// Fills a rule list with the key names of section, then replaces every entry
// by its key's value (the key name is a free label).
StringList RuleValues(const IniFile& ini, const std::string& section) {
    StringList rules;
    for (auto& key : ini.KeyNames(section))
        rules.Append(std::move(key));
    for (int j = 0; j < rules.Count(); ++j)
        rules.Put(j, ini.ReadString(section, rules.Get(j), ""));
    return rules;
}

// The same for whole-line rules: "marker" or "marker<TAB>column"; the
// column, at least 1, goes into the entry's tag.
StringList WholeLineRules(const IniFile& ini, const std::string& section) {
    StringList rules = RuleValues(ini, section);
    for (int j = 0; j < rules.Count(); ++j) {
        std::string value(rules.Get(j));
        int column = 1;
        if (const Pos tab = Find("\t", value); tab > 0) {
            column = StrToIntDef(CopyFromView(value, tab + 1), 1);
            value = Copy(value, 1, tab - 1);
        }
        if (column < 1)
            column = 1;
        rules.Put(j, std::move(value));
        rules.PutTag(j, column);
    }
    return rules;
}

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

void ReadSettings(const IniFile& ini, StartupSettings& settings) {
    const int minLines = StrToIntDef(ini.ReadString("CONFIG", "MINLINES", "0"), -1);
    if (minLines > 0)
        settings.threshold = minLines;

    const std::string natural = UpperCase(ini.ReadString("Language", "NATURAL", "N"));
    settings.naturalLanguage = natural == "Y" || natural == "YES" || natural == "TRUE";
    // Natural mode has its comment forms built in; the rule sections are not
    // looked at, even when present.
    if (settings.naturalLanguage)
        return;

    for (const auto& name : ini.SectionNames()) {
        const std::string upper = UpperCase(name);
        if (upper == "BLOCKCOMMENT" && !settings.blockCommentRules) {
            settings.blockCommentRules = RuleValues(ini, name);
        } else if (upper == "APPENDEDCOMMENT" && !settings.appendedCommentRules) {
            settings.appendedCommentRules = RuleValues(ini, name);
        } else if (upper == "WHOLELINECOMMENT" && !settings.wholeLineCommentRules) {
            settings.wholeLineCommentRules = WholeLineRules(ini, name);
        }
    }
}

void ReadSettings(const std::string& path, StartupSettings& settings) {
    // An unreadable file reads as an empty one: settings problems are never
    // reported, the defaults apply.
    IniFile ini;
    ini.Open(path);
    ReadSettings(ini, settings);
}

namespace {

// A parameter's kind: its first two characters, without regard to case.
std::string ParameterPrefix(std::string_view param) {
    return UpperCase(CopyView(param, 1, 2));
}

}  // namespace

bool IsThresholdOrFileParameter(std::string_view param) {
    const std::string prefix = ParameterPrefix(param);
    return prefix == "T=" || prefix == "F=";
}

void ParseCommandLine(const std::vector<std::string>& params, int& threshold, std::string& name) {
    for (const auto& p : params) {
        const std::string prefix = ParameterPrefix(p);
        if (prefix == "T=") {
            const int v = StrToIntDef(CopyFromView(p, 3), 0);
            threshold = v < 0 ? 0 : v;
        } else if (prefix == "F=") {
            std::string file = CopyFrom(p, 3);
            if (FileExists(file))
                name = std::move(file);
        }
    }
}

std::string SettingsPathBesideProgram(std::string_view programPath, bool caseInsensitive) {
    // Only the program file's own ".exe" ending is replaced: one elsewhere in
    // the path ("tools.exec/bin/...") would point into another folder.
    constexpr std::string_view kExe = ".exe";
    std::string path = caseInsensitive ? UpperCase(programPath) : std::string(programPath);
    if (path.size() >= kExe.size() &&
        SameTextIgnoringCase(std::string_view(path).substr(path.size() - kExe.size()), kExe)) {
        path.resize(path.size() - kExe.size());
    }
    // Linux file names are case-sensitive: the rest of the path keeps its case.
    return path + (caseInsensitive ? ".INI" : ".ini");
}

std::string UserSettingsPath() {
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    const std::string configHome = EnvOrEmpty("XDG_CONFIG_HOME");
    if (!configHome.empty() && configHome.front() == '/') {
        return configHome + "/twinscope/twinscope.ini";
    }
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    // No home folder at all: there is no user settings file.
    if (home.empty())
        return {};
    if (home.back() == '/')
        home.pop_back();
    return home + "/.config/twinscope/twinscope.ini";
}

std::optional<std::string> LocateSettingsFile(std::string_view programPath) {
    if (!programPath.empty()) {
        std::string beside = SettingsPathBesideProgram(programPath);
        if (FileExists(beside))
            return beside;
    }
    std::string user = UserSettingsPath();
    if (!user.empty() && FileExists(user))
        return user;
    return std::nullopt;
}

bool FileExists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace twinscope
