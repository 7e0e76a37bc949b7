// Which comment rules a run of twinscope-cli uses: the settings file's over
// the whole listing, one language's or none for every file, or each file's
// own language by its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Settings.h"
#include "cli/Analysis.h"
#include "cli/Languages.h"
#include "cli/Options.h"
#include "engine/Shape.h"

namespace twinscope::cli {

struct RuleChoice {
    const StartupSettings* settings = nullptr;  // one set over the whole listing
    bool perFile = false;                       // else each file its own
    std::vector<FileRules> fileRules;           // one per file
    std::string key;                            // what baselines compare
};

// The lexer that finds the comments of a file of path under the built-in
// set: the language of the file's name when its family is one whose comments
// the set describes, else the set's one family (keywords of all its
// languages); nullopt where the set describes several families or none
// (hash-comment for a Makefile or YAML, natural): the set's markers decide.
std::optional<ShapeSyntax> CommentLexerFor(const Language& set, std::string_view path);

// settingsPath: the settings file in force, read into settings (both must
// outlive the choice); nullopt for none. options.lang names a set that exists.
RuleChoice ChooseRules(const Options& options, const std::optional<std::string>& settingsPath,
                       const StartupSettings& settings, const std::vector<std::string>& files);

}  // namespace twinscope::cli
