/*
 * Decides which comment rules apply to the files of a run and builds a key that describes the
 * decision. ChooseRules tries a settings file first, then a forced "none", then language sets, and
 * fills fileRules in step with files in all three cases. For language sets it asks CommentLexerFor
 * whether a lexer can find a file's comments. ClassesRequest wraps the per-language choice in a
 * ready analysis request.
 */
#include "core/RuleChoice.h"

#include <algorithm>
#include <vector>

#include "core/Clones.h"
#include "core/Languages.h"
#include "engine/SourceLanguages.h"

namespace twinscope {

namespace {

// A description of the comment rules in force, for baselines: the content
// of a settings file (so that moving it changes nothing), else the choice.
std::string RulesKey(const StartupSettings& s) {
    // The key is a hash of this text, so the order of the lists and the marks are part of it:
    // changing them changes the key of unchanged settings. "[" and "-" tell a list that is present
    // but empty from one that is absent.
    std::string bytes = s.naturalLanguage ? "natural\n" : "code\n";
    for (const auto* list :
         {&s.blockCommentRules, &s.appendedCommentRules, &s.wholeLineCommentRules}) {
        bytes += list->has_value() ? "[\n" : "-\n";
        if (*list) {
            for (const auto& e : (*list)->Entries())
                bytes.append(std::to_string(e.tag)).append(" ").append(e.text).append("\n");
        }
    }
    return "settings:" + FingerprintHex(TextFingerprint(bytes));
}

// The lexer families of the languages that a built-in set serves (in the
// table of languages); a set of no lexer keeps its markers.
std::vector<ShapeFamily> FamiliesOfSet(std::string_view set) {
    std::vector<ShapeFamily> families;
    for (const SourceLanguage& language : SourceLanguages()) {
        if (language.commentRules != set || !language.shape)
            continue;
        const ShapeFamily family = ShapeFamilyOf(*language.shape);
        // Kept free of duplicates, because CommentLexerFor takes a size of 1 to mean a single
        // family, however many languages share it.
        if (std::ranges::find(families, family) == families.end())
            families.push_back(family);
    }
    return families;
}

}  // namespace

std::optional<ShapeSyntax> CommentLexerFor(const Language& set, std::string_view path) {
    if (set.rules.naturalLanguage)
        return std::nullopt;
    const std::vector<ShapeFamily> families = FamiliesOfSet(set.name);
    const std::optional<ShapeLanguage> language = ShapeLanguageForFile(path);
    // Tried before the single-family fallback, since it keeps the file's exact language, which the
    // fallback leaves open.
    if (language && std::ranges::find(families, ShapeFamilyOf(*language)) != families.end())
        return ShapeSyntax::Of(*language);
    if (families.size() == 1)
        return ShapeSyntax{families.front(), std::nullopt};
    return std::nullopt;
}

RuleChoice ChooseRules(const StartupSettings* settingsFile, const std::optional<std::string>& lang,
                       const std::vector<std::string>& files) {
    RuleChoice c;
    if (settingsFile != nullptr) {
        c.settings = settingsFile;
        c.key = RulesKey(*settingsFile);
        // The one settings object serves all files, so each gets the same entry and no lexer.
        c.fileRules.assign(files.size(), FileRules{settingsFile, "settings", std::nullopt});
        return c;
    }
    if (lang && *lang == "none") {
        c.key = "none";
        c.fileRules.assign(files.size(), FileRules{nullptr, "none", std::nullopt});
        return c;
    }
    c.perFile = true;
    // The result of FindLanguage is used directly, so lang must name an existing set here; "none"
    // has already been dealt with above.
    c.key = lang ? "lang:" + FindLanguage(*lang)->name : "languages";
    for (const auto& file : files) {
        const Language* set = ChosenLanguage(lang, file);
        // Points at the rules inside the set, which must therefore outlive the choice. A file
        // without a set gets no rules.
        c.fileRules.push_back(set ? FileRules{&set->rules, set->name, CommentLexerFor(*set, file)}
                                  : FileRules{nullptr, "none", std::nullopt});
    }
    return c;
}

AnalysisRequest ClassesRequest(const std::vector<std::string>& files) {
    AnalysisRequest request;
    request.files = files;
    request.multiFileRun = true;
    // With neither settings nor language given, this takes the per-file branch, and the key is
    // "languages". It must get the same list as request.files, as the rules are matched to files
    // by position.
    request.rules = ChooseRules(nullptr, std::nullopt, files);
    request.matchLines = false;
    request.cloneClasses = true;
    return request;
}

}  // namespace twinscope
