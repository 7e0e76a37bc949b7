// Which comment rules a run uses: the settings file's over the whole
// listing, one language's or none for every file, or each file's own
// language by its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Analysis.h"
#include "core/Languages.h"
#include "core/Settings.h"
#include "engine/Shape.h"

namespace twinscope {

// The lexer that finds the comments of a file of path under the built-in
// set: the language of the file's name when its family is one whose comments
// the set describes, else the set's one family (keywords of all its
// languages); nullopt where the set describes several families or none
// (hash-comment for a Makefile or YAML, natural): the set's markers decide.
std::optional<ShapeSyntax> CommentLexerFor(const Language& set, std::string_view path);

// settingsFile: the settings file in force (it must outlive the choice);
// nullptr for none. lang: a set that exists, "none", or nullopt for each
// file's own.
RuleChoice ChooseRules(const StartupSettings* settingsFile, const std::optional<std::string>& lang,
                       const std::vector<std::string>& files);

// A run that lists the clone classes of files joined with their headers,
// each translated alone with its own language's rules, without the match
// lines: the window's folder run, and what checks a copy it found; the rest
// as AnalysisRequest has it.
AnalysisRequest ClassesRequest(const std::vector<std::string>& files);

}  // namespace twinscope
