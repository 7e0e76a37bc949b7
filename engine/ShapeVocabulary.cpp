#include "ShapeVocabulary.h"

#include <algorithm>

#include "Text.h"

namespace twinscope::shape {

Vocabulary::Vocabulary(const FamilyTables& tables)
    : keywords_(tables.keywords.begin(), tables.keywords.end()),
      caseInsensitive_(tables.caseInsensitive) {
    for (const std::string_view op : tables.operators)
        operatorsByFirst_[static_cast<unsigned char>(op.front()) & 0x7F].push_back(op);
    for (auto& ops : operatorsByFirst_)
        std::stable_sort(ops.begin(), ops.end(), [](std::string_view a, std::string_view b) {
            return a.size() > b.size();
        });
}

std::string_view Vocabulary::Keyword(std::string_view word) const {
    if (word.size() > kMaxKeyword)
        return {};
    std::string_view probe = word;
    char lower[kMaxKeyword];
    if (caseInsensitive_) {
        for (std::size_t k = 0; k < word.size(); ++k) {
            const auto c = static_cast<unsigned char>(word[k]);
            lower[k] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : word[k];
        }
        probe = std::string_view(lower, word.size());
    }
    const auto it = keywords_.find(probe);
    return it == keywords_.end() ? std::string_view() : *it;
}

std::size_t Vocabulary::OperatorLength(std::string_view rest) const {
    if (rest.empty() || static_cast<unsigned char>(rest.front()) >= 0x80)
        return 0;
    for (const std::string_view op : operatorsByFirst_[static_cast<unsigned char>(rest.front())])
        if (rest.starts_with(op))
            return op.size();
    return 0;
}

const Vocabulary& VocabularyOf(ShapeFamily family) {
    // Built on first use; C++ makes the initialisation of each one safe
    // across threads.
    static const std::array<Vocabulary, 9> vocabularies{
        Vocabulary(TablesOf(ShapeFamily::CFamily)), Vocabulary(TablesOf(ShapeFamily::Python)),
        Vocabulary(TablesOf(ShapeFamily::Shell)),   Vocabulary(TablesOf(ShapeFamily::Perl)),
        Vocabulary(TablesOf(ShapeFamily::Ruby)),    Vocabulary(TablesOf(ShapeFamily::Sql)),
        Vocabulary(TablesOf(ShapeFamily::Pascal)),  Vocabulary(TablesOf(ShapeFamily::Fortran)),
        Vocabulary(TablesOf(ShapeFamily::Cobol)),
    };
    return vocabularies[static_cast<std::size_t>(family)];
}

}  // namespace twinscope::shape
