/*
 * Picks the comment rules for each file and a key that tells baselines which rules were in force.
 * A settings file wins over the language option, "none" gives no rules, and otherwise each file
 * gets its language's rules. On each path fileRules ends up with one entry per file, in the order
 * of files.
 */
#include "cli/RuleChoice.h"

#include "app/core/Clones.h"
#include "cli/Languages.h"

namespace twinscope::cli {

namespace {

// A description of the comment rules in force, for baselines: the content
// of a settings file (so that moving it changes nothing), else the choice.
std::string RulesKey(const StartupSettings& s) {
    std::string bytes = s.naturalLanguage ? "natural\n" : "code\n";
    for (const auto* list :
         {&s.blockCommentRules, &s.appendedCommentRules, &s.wholeLineCommentRules}) {
        // An absent list and an empty one get different marks, so they give different keys.
        bytes += list->has_value() ? "[\n" : "-\n";
        if (*list) {
            for (const auto& e : (*list)->Entries())
                bytes.append(std::to_string(e.tag)).append(" ").append(e.text).append("\n");
        }
    }
    return "settings:" + FingerprintHex(TextFingerprint(bytes));
}

}  // namespace

RuleChoice ChooseRules(const Options& options, const std::optional<std::string>& settingsPath,
                       const StartupSettings& settings, const std::vector<std::string>& files) {
    RuleChoice c;
    if (settingsPath) {
        // Stored as pointers, here and in each FileRules, so settings must not be a temporary.
        c.settings = &settings;
        c.key = RulesKey(settings);
        c.fileRules.assign(files.size(), FileRules{&settings, "settings"});
        return c;
    }
    if (options.lang && *options.lang == "none") {
        c.key = "none";
        c.fileRules.assign(files.size(), FileRules{nullptr, "none"});
        return c;
    }
    c.perFile = true;
    c.key = options.lang ? "lang:" + FindLanguage(*options.lang)->name : "languages";
    for (const auto& file : files) {
        const Language* lang = ChosenLanguage(options.lang, file);
        c.fileRules.push_back(lang ? FileRules{&lang->rules, lang->name}
                                   : FileRules{nullptr, "none"});
    }
    return c;
}

}  // namespace twinscope::cli
