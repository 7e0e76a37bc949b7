/*
 * Answers two questions for the lexer: whether a word is a keyword, and how long the operator at a
 * position is. The constructor merges the tables of one or more languages into a hash table,
 * operator lists and small filters, and lookups then only read them. Both lookups try a cheap
 * filter first, so that most input is refused without a search. VocabularyOf builds one vocabulary
 * per language and one per family, each set on first use, and hands out references that last as
 * long as the program.
 */
#include "engine/internal/ShapeVocabulary.h"

#include <algorithm>

namespace twinscope::shape {

namespace {

constexpr unsigned char Folded(unsigned char c, bool fold) {
    return fold && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

Vocabulary::Vocabulary(const std::vector<const LanguageTables*>& languages) {
    // Starts true and is combined with "and", like the forms below: a family has a trait only if
    // all its languages share it.
    caseInsensitive_ = true;
    forms_ = {true, true, true};
    std::size_t words = 0;
    for (const LanguageTables* language : languages) {
        caseInsensitive_ = caseInsensitive_ && language->caseInsensitive;
        forms_.regexLiterals = forms_.regexLiterals && language->forms.regexLiterals;
        forms_.nestedComments = forms_.nestedComments && language->forms.nestedComments;
        forms_.hashComments = forms_.hashComments && language->forms.hashComments;
        for (const auto part : language->keywords)
            words += part.size();
    }
    std::size_t size = 64;
    // A power of two lets a mask replace the modulo, and four slots per word keep probes short:
    // 100 words give 512 slots. It also leaves empty slots, without which the probing loops might
    // not end.
    while (size < 4 * words)
        size *= 2;
    slots_.resize(size);
    for (const LanguageTables* language : languages) {
        for (const auto part : language->keywords)
            for (const std::string_view word : part)
                AddKeyword(word);
        for (const auto part : language->operators)
            for (const std::string_view op : part) {
                // Lists are kept by first byte. Each listed operator needs at least two bytes,
                // since op[1] is read below; single bytes are left to the caller.
                auto& ops = operatorsByFirst_[static_cast<unsigned char>(op.front()) & 0x7F];
                if (std::find(ops.begin(), ops.end(), op) == ops.end())
                    ops.push_back(op);
                secondBytes_[static_cast<unsigned char>(op.front()) & 0x7F].set(
                    static_cast<unsigned char>(op[1]) & 0x7F);
            }
    }
    // Longest first, so that ">>=" is found before ">>".
    for (auto& ops : operatorsByFirst_)
        std::stable_sort(ops.begin(), ops.end(), [](std::string_view a, std::string_view b) {
            return a.size() > b.size();
        });
}

void Vocabulary::AddKeyword(std::string_view word) {
    const std::uint32_t hash = Hash(word, false);
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = hash & mask;
    // Stops at a free slot or at the same word, so a keyword shared by several languages takes one
    // slot.
    while (!slots_[k].word.empty() && slots_[k].word != word)
        k = (k + 1) & mask;
    slots_[k] = {hash, word};
    if (word.empty() || word.size() > kMaxKeyword)
        return;
    // Bit n - 1 stands for length n: a word of 3 bytes sets bit 2. The shift needs kMaxKeyword to
    // be at most 32.
    const std::uint32_t length = std::uint32_t{1} << (word.size() - 1);
    // The tables of the case-insensitive languages are lower case.
    const auto mark = [length](std::array<std::uint32_t, 256>& lengths, char byte) {
        const auto c = static_cast<unsigned char>(byte);
        lengths[c] |= length;
        // The upper-case twin is set as well, so that SELECT passes the filter. In case-sensitive
        // vocabularies this only lets a few more words reach the full comparison.
        if (c >= 'a' && c <= 'z')
            lengths[static_cast<unsigned char>(c - ('a' - 'A'))] |= length;
    };
    mark(lengthsByFirst_, word.front());
    mark(lengthsByLast_, word.back());
}

// A mix of the length and three bytes (the first, the middle and the last),
// folded to lower case for the case-insensitive families (whose tables are
// lower case already): no loop over the word, and the table's few hundred
// keywords still spread well.
std::uint32_t Vocabulary::Hash(std::string_view word, bool fold) {
    const std::size_t n = word.size();
    if (n == 0)
        return 0;
    const auto at = [&](std::size_t k) {
        return std::uint32_t{Folded(static_cast<unsigned char>(word[k]), fold)};
    };
    std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
    h ^= at(0) * 0x85EBCA77u;
    h ^= at(n / 2) * 0x27D4EB2Fu;
    h ^= at(n - 1) * 0xC2B2AE3Du;
    h *= 0x2C1B3C6Du;
    // Callers use only the low bits as an index, so the high bits are mixed into them.
    return h ^ (h >> 15);
}

std::string_view Vocabulary::Keyword(std::string_view word) const {
    if (word.empty() || word.size() > kMaxKeyword)
        return {};
    const auto first = static_cast<unsigned char>(word.front());
    const auto last = static_cast<unsigned char>(word.back());
    // For "while" bit 4 must be set under both "w" and "e". The filter can pass a word that is no
    // keyword but cannot refuse one that is.
    if (((lengthsByFirst_[first] & lengthsByLast_[last]) >> (word.size() - 1) & 1U) == 0)
        return {};
    const std::uint32_t hash = Hash(word, caseInsensitive_);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash & mask; !slots_[k].word.empty(); k = (k + 1) & mask) {
        const Slot& slot = slots_[k];
        // The stored hash and the length rule out nearly all other words before any byte is
        // compared.
        if (slot.hash != hash || slot.word.size() != word.size())
            continue;
        bool same = true;
        // Only the word from the source is folded, as the table is already lower case where case
        // does not matter.
        for (std::size_t j = 0; j < word.size() && same; ++j)
            same = Folded(static_cast<unsigned char>(word[j]), caseInsensitive_) ==
                   static_cast<unsigned char>(slot.word[j]);
        if (same)
            return slot.word;
    }
    return {};
}

// Returns the length of the longest listed operator that rest begins with, or 0 if there is none,
// which LineLexer::Operator turns into a single byte.
std::size_t Vocabulary::OperatorLength(std::string_view rest) const {
    if (rest.size() < 2)
        return 0;
    const auto first = static_cast<unsigned char>(rest[0]);
    const auto second = static_cast<unsigned char>(rest[1]);
    // Bytes from 0x80 must be refused before the lookup, because the tables were filled with 7-bit
    // indexes.
    if (first >= 0x80 || second >= 0x80 || !secondBytes_[first].test(second))
        return 0;
    // The operators are printable ASCII: the first two bytes matched.
    for (const std::string_view op : operatorsByFirst_[first]) {
        // The size test keeps the loop below inside rest. With ">>x", ">>=" fails at its third
        // byte and ">>" then gives 2.
        if (op.size() > rest.size() || static_cast<unsigned char>(op[1]) != second)
            continue;
        std::size_t k = 2;
        while (k < op.size() && op[k] == rest[k])
            ++k;
        if (k == op.size())
            return op.size();
    }
    return 0;
}

const Vocabulary& VocabularyOf(ShapeLanguage language) {
    // Built on first use; C++ makes the initialisation safe across threads.
    static const std::vector<Vocabulary> vocabularies = [] {
        std::vector<Vocabulary> made;
        made.reserve(kShapeLanguageCount);
        // The order of construction is the index used in the return below, so each language must
        // be added, in enum order.
        for (std::size_t k = 0; k < kShapeLanguageCount; ++k)
            made.emplace_back(std::vector{&TablesOf(static_cast<ShapeLanguage>(k))});
        return made;
    }();
    return vocabularies[static_cast<std::size_t>(language)];
}

const Vocabulary& VocabularyOf(ShapeFamily family) {
    static const std::vector<Vocabulary> vocabularies = [] {
        std::vector<Vocabulary> made;
        made.reserve(kShapeFamilyCount);
        for (std::size_t f = 0; f < kShapeFamilyCount; ++f) {
            std::vector<const LanguageTables*> languages;
            for (std::size_t k = 0; k < kShapeLanguageCount; ++k) {
                const LanguageTables& tables = TablesOf(static_cast<ShapeLanguage>(k));
                if (tables.family == static_cast<ShapeFamily>(f))
                    languages.push_back(&tables);
            }
            // Added even when no language belongs to the family, so that positions still match the
            // family values.
            made.emplace_back(languages);
        }
        return made;
    }();
    return vocabularies[static_cast<std::size_t>(family)];
}

}  // namespace twinscope::shape
