#include "Languages.h"

namespace twinscope::cli {

// Placeholder until the built-in sets land: no language is known.
const std::vector<Language>& BuiltInLanguages() {
    static const std::vector<Language> kNone;
    return kNone;
}

const Language* LanguageForFile(std::string_view) {
    return nullptr;
}

const Language* FindLanguage(std::string_view) {
    return nullptr;
}

std::string LanguageListText() {
    return std::string();
}

}  // namespace twinscope::cli
