// The words and operators a shape lexer keeps as they are, per language. The
// tables themselves are data (ShapeKeywords.cpp); this is the lookup built on
// them once per language and once per family. Private to the shape lexers.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Shape.h"

namespace twinscope::shape {

// Lexical forms that only some languages of a family have.
struct LexicalForms {
    bool regexLiterals = false;   // "/re/" where an operand is expected (JavaScript, TypeScript)
    bool nestedComments = false;  // "/* /* */ */" nest (Rust, Swift, Kotlin, Scala)
    bool hashComments = false;    // "#" remarks besides "//" (PHP; "#[" is an attribute)
};

struct LanguageTables {
    ShapeFamily family;
    // Keywords, in parts that languages share (C++ is C and its own part);
    // lower case where caseInsensitive.
    std::vector<std::span<const std::string_view>> keywords;
    // Operators and punctuation of two bytes or more, all printable ASCII.
    std::vector<std::span<const std::string_view>> operators;
    bool caseInsensitive = false;
    LexicalForms forms;
};

const LanguageTables& TablesOf(ShapeLanguage language);

class Vocabulary {
public:
    // The union of the languages' tables; case-insensitive when all are.
    explicit Vocabulary(const std::vector<const LanguageTables*>& languages);

    // The table's spelling of word when it is a keyword (lower case for the
    // case-insensitive languages), else an empty view.
    std::string_view Keyword(std::string_view word) const;
    // Length of the longest operator at the start of rest; 0 when none of two
    // bytes or more begins there.
    std::size_t OperatorLength(std::string_view rest) const;
    // The forms all the languages have: a file of the family whose language
    // is not known is read with none of them.
    const LexicalForms& Forms() const { return forms_; }

private:
    // Longer words are never keywords, so lookups never fold more than this.
    static constexpr std::size_t kMaxKeyword = 32;

    // Open addressing over a power-of-two table at most a quarter full: most
    // words looked up are names, and an empty slot or a differing hash turns
    // them away without comparing text.
    struct Slot {
        std::uint32_t hash = 0;
        std::string_view word;  // empty: free
    };
    static std::uint32_t Hash(std::string_view word, bool fold);
    void AddKeyword(std::string_view word);
    std::vector<Slot> slots_;
    // Bit n - 1 of a byte's entry: some keyword of n bytes begins with it
    // (in either case when case does not matter). Most names are turned away
    // here, before their hash is taken.
    std::array<std::uint32_t, 256> lengthsByFirst_{};
    // The same for the last byte: most names that pass the first test fail
    // this one.
    std::array<std::uint32_t, 256> lengthsByLast_{};
    // Operators by first byte, longest first.
    std::array<std::vector<std::string_view>, 128> operatorsByFirst_;
    // The second bytes of the operators that begin with a byte: most bytes
    // followed by a blank or a name begin none.
    std::array<std::bitset<128>, 128> secondBytes_{};
    bool caseInsensitive_ = false;
    LexicalForms forms_;
};

const Vocabulary& VocabularyOf(ShapeLanguage language);
// The union of the family's languages, for lines whose language is unknown.
const Vocabulary& VocabularyOf(ShapeFamily family);

}  // namespace twinscope::shape
