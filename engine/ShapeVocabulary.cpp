#include "ShapeVocabulary.h"

#include <algorithm>

namespace twinscope::shape {

namespace {

constexpr unsigned char Folded(unsigned char c, bool fold) {
    return fold && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

Vocabulary::Vocabulary(const FamilyTables& tables) : caseInsensitive_(tables.caseInsensitive) {
    std::size_t size = 64;
    while (size < 4 * tables.keywords.size())
        size *= 2;
    slots_.resize(size);
    for (const std::string_view word : tables.keywords) {
        const std::uint32_t hash = Hash(word, false);
        std::size_t k = hash & (size - 1);
        while (!slots_[k].word.empty() && slots_[k].word != word)
            k = (k + 1) & (size - 1);
        slots_[k] = {hash, word};
    }
    for (const std::string_view op : tables.operators)
        operatorsByFirst_[static_cast<unsigned char>(op.front()) & 0x7F].push_back(op);
    for (auto& ops : operatorsByFirst_)
        std::stable_sort(ops.begin(), ops.end(), [](std::string_view a, std::string_view b) {
            return a.size() > b.size();
        });
}

// FNV-1a over the bytes, folded to lower case for the case-insensitive
// families (whose tables are lower case already).
std::uint32_t Vocabulary::Hash(std::string_view word, bool fold) {
    std::uint32_t h = 2166136261u;
    for (const char c : word) {
        h ^= Folded(static_cast<unsigned char>(c), fold);
        h *= 16777619u;
    }
    return h;
}

std::string_view Vocabulary::Keyword(std::string_view word) const {
    if (word.empty() || word.size() > kMaxKeyword)
        return {};
    const std::uint32_t hash = Hash(word, caseInsensitive_);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash & mask; !slots_[k].word.empty(); k = (k + 1) & mask) {
        const Slot& slot = slots_[k];
        if (slot.hash != hash || slot.word.size() != word.size())
            continue;
        bool same = true;
        for (std::size_t j = 0; j < word.size() && same; ++j)
            same = Folded(static_cast<unsigned char>(word[j]), caseInsensitive_) ==
                   static_cast<unsigned char>(slot.word[j]);
        if (same)
            return slot.word;
    }
    return {};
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
