// Start-up configuration: the settings file beside the program (or in the
// user's config folder) and the T= / F= command-line parameters. Problems in
// either never raise: defaults apply silently.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/StringList.h"

namespace twinscope {

// What the settings file and the command line fix for one run of a program.
struct StartupSettings {
    int threshold = 0;
    bool naturalLanguage = false;
    std::string fileName;
    // Absent (no section) differs from empty (a section without keys).
    std::optional<StringList> blockCommentRules;
    std::optional<StringList> appendedCommentRules;
    std::optional<StringList> wholeLineCommentRules;  // tag = 1-based column
};

class IniFile;

// Reads the settings file at path into settings (threshold, mode, rule lists).
// A file that cannot be read counts as an empty one.
void ReadSettings(const std::string& path, StartupSettings& settings);
// The same from a settings file already read.
void ReadSettings(const IniFile& ini, StartupSettings& settings);

// T=n and F=name parameters, prefixes compared without regard to case.
void ParseCommandLine(const std::vector<std::string>& params, int& threshold, std::string& name);
// A parameter that ParseCommandLine reads: "T=..." or "F=..." in any case.
bool IsThresholdOrFileParameter(std::string_view param);

// The settings file beside a program: on a case-insensitive file system the
// path upper-cased with an ".EXE" ending replaced by ".INI"; otherwise the
// path with an ".exe" ending (any case) replaced by ".ini". A path that does
// not end in ".exe" gets ".INI" or ".ini" appended; an ".exe" anywhere else
// in it stays as it is.
std::string SettingsPathBesideProgram(std::string_view programPath, bool caseInsensitive = false);

// $XDG_CONFIG_HOME/twinscope/twinscope.ini (an absolute XDG_CONFIG_HOME only),
// or ~/.config/twinscope/twinscope.ini with the home folder from $HOME or,
// when that is unset or empty, the password database; empty when there is
// no home folder at all.
std::string UserSettingsPath();

// The first of the two paths above (the one beside the program in its
// case-sensitive form) at which FileExists holds; the first is not tried for
// an empty programPath.
std::optional<std::string> LocateSettingsFile(std::string_view programPath);

// True when name denotes an existing file that is not a directory.
bool FileExists(const std::string& name);

}  // namespace twinscope
