/*
 * Maps a file name or a lexer shape to a row of one constant table of languages. The first file
 * lookup splits the rows' pattern strings and builds a hash index from them. Later lookups only
 * lower the name into a stack buffer and probe that index. The pointers handed out refer to the
 * constant table itself, so they stay valid for the whole run.
 */
#include "engine/SourceLanguages.h"

#include <array>
#include <string>
#include <unordered_map>
#include <utility>

namespace twinscope {

namespace {

using L = ShapeLanguage;
using I = ImportRule;

// Row order matters: a lookup by shape takes the first match, so L::Sql gives "SQL", not "PL/SQL".
// Rows that stop early get ImportRule::None and no directives.
constexpr SourceLanguage kLanguages[] = {
    {"C", "c-like", L::C, "*.c", I::CInclude, true},
    // ".h" counts as C++, whose keywords include C's.
    {"C++", "c-like", L::Cpp, "*.h *.cc *.cpp *.cxx *.c++ *.hh *.hpp *.hxx *.h++ *.inl *.ipp",
     I::CInclude, true},
    {"Objective-C", "c-like", L::ObjectiveC, "*.m *.mm", I::CInclude, true},
    {"Java", "c-like", L::Java, "*.java", I::Java},
    {"C#", "c-like", L::CSharp, "*.cs", I::CSharp, true},
    {"JavaScript", "c-like", L::JavaScript, "*.js *.mjs *.cjs *.jsx", I::Script},
    {"TypeScript", "c-like", L::TypeScript, "*.ts *.tsx", I::Script},
    {"Go", "c-like", L::Go, "*.go", I::Go},
    {"Rust", "c-like", L::Rust, "*.rs", I::Rust},
    {"Swift", "c-like", L::Swift, "*.swift", I::Java},
    {"Kotlin", "c-like", L::Kotlin, "*.kt *.kts", I::Java},
    {"Scala", "c-like", L::Scala, "*.scala", I::Java},
    {"PHP", "c-like", L::Php, "*.php", I::Php},
    {"Python", "hash-comment", L::Python, "*.py *.pyw *.pyi", I::Python},
    {"Shell", "hash-comment", L::Shell, "*.sh *.bash *.zsh *.ksh"},
    {"Ruby", "hash-comment", L::Ruby, "*.rb *.rake Rakefile Gemfile"},
    {"Perl", "hash-comment", L::Perl, "*.pl *.pm"},
    {"Make", "hash-comment", std::nullopt, "Makefile GNUmakefile *.mk"},
    {"YAML", "hash-comment", std::nullopt, "*.yml *.yaml"},
    {"SQL", "sql", L::Sql, "*.sql *.ddl"},
    {"PL/SQL", "sql", L::Sql, "*.pls *.pks *.pkb"},
    {"Pascal", "pascal", L::Pascal, "*.pas"},
    {"Delphi", "pascal", L::Pascal, "*.dpr *.dpk"},
    {"Free Pascal", "pascal", L::Pascal, "*.pp *.lpr"},
    {"Fortran (fixed form)", "fortran", L::Fortran, "*.f *.for *.f77 *.ftn"},
    {"Fortran (free form)", "fortran-free", L::Fortran, "*.f90 *.f95 *.f03 *.f08 *.f18"},
    {"COBOL (fixed format)", "cobol", L::Cobol, "*.cob *.cbl *.cpy"},
    {"Natural", "natural", std::nullopt, "*.nsp *.nsn *.nss *.nsc *.nsh *.ns4 *.nsl *.nsa *.nsg"},
};

// A lookup lowers a name into a buffer of this size; no pattern is longer.
constexpr std::size_t kLongestKey = 32;

// Measures each run of non-blanks, with "*." included, so an ending has two bytes to spare.
constexpr bool PatternsFitTheBuffer() {
    for (const SourceLanguage& language : kLanguages) {
        std::size_t run = 0;
        for (const char c : language.patterns) {
            run = c == ' ' ? 0 : run + 1;
            if (run > kLongestKey)
                return false;
        }
    }
    return true;
}
// The index dereferences Lowered's result unchecked; this makes an overlong pattern a build error
// instead.
static_assert(PatternsFitTheBuffer());

using KeyBuffer = std::array<char, kLongestKey>;

// text in a-z lower case, in buffer; nullopt when it is longer than any key.
std::optional<std::string_view> Lowered(std::string_view text, KeyBuffer& buffer) {
    if (text.size() > buffer.size())
        return std::nullopt;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // Bytes outside A-Z pass unchanged, whatever the locale.
        buffer[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::string_view(buffer.data(), text.size());
}

// Endings and whole names in lower case, each to the first row that has it.
class NameIndex {
public:
    // Works in two passes, because the maps' keys are views: a growing vector moves its strings,
    // and the views would dangle. owners runs parallel to keys_ until the second pass, where
    // try_emplace lets the earlier row keep a repeated key.
    NameIndex() {
        std::vector<std::pair<bool, const SourceLanguage*>> owners;
        for (const SourceLanguage& language : kLanguages) {
            for (const std::string_view pattern : PatternsOf(language)) {
                const bool ending = pattern.starts_with("*.");
                KeyBuffer buffer;
                keys_.emplace_back(*Lowered(ending ? pattern.substr(2) : pattern, buffer));
                owners.emplace_back(ending, &language);
            }
        }
        // Views into keys_ only once it no longer grows.
        for (std::size_t k = 0; k < keys_.size(); ++k)
            (owners[k].first ? byEnding_ : byName_).try_emplace(keys_[k], owners[k].second);
    }

    const SourceLanguage* Find(std::string_view base) const {
        KeyBuffer buffer;
        // A name over 32 bytes cannot be a whole-name key, but its ending is still tried below.
        if (const auto name = Lowered(base, buffer)) {
            if (const auto it = byName_.find(*name); it != byName_.end())
                return it->second;
        }
        const std::size_t dot = base.rfind('.');
        if (dot == std::string_view::npos)
            return nullptr;
        // For "a.test.TS" this looks up "ts"; a name ending in a dot gives an empty ending, which
        // no row has.
        if (const auto ending = Lowered(base.substr(dot + 1), buffer)) {
            if (const auto it = byEnding_.find(*ending); it != byEnding_.end())
                return it->second;
        }
        return nullptr;
    }

private:
    // Owns the text that both maps' keys view, so it must not change after construction.
    std::vector<std::string> keys_;
    std::unordered_map<std::string_view, const SourceLanguage*> byEnding_;
    std::unordered_map<std::string_view, const SourceLanguage*> byName_;
};

}  // namespace

std::span<const SourceLanguage> SourceLanguages() {
    return kLanguages;
}

// Rows without a shape never match, since nullopt equals no language.
const SourceLanguage* SourceLanguageOf(ShapeLanguage language) {
    for (const SourceLanguage& row : kLanguages)
        if (row.shape == language)
            return &row;
    return nullptr;
}

// The views point into the text behind language.patterns, not into new storage.
std::vector<std::string_view> PatternsOf(const SourceLanguage& language) {
    std::vector<std::string_view> patterns;
    const std::string_view text = language.patterns;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Skips the empty piece that a doubled or leading blank would give.
        if (end > start)
            patterns.push_back(text.substr(start, end - start));
        // After the last pattern this is size + 1, which ends the loop.
        start = end + 1;
    }
    return patterns;
}

const SourceLanguage* SourceLanguageForFile(std::string_view path) {
    // Built once, on the first call; concurrent first calls wait for it.
    static const NameIndex index;
    const std::size_t slash = path.rfind('/');
    // A path ending in '/' leaves an empty name, which yields nullptr.
    return index.Find(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace twinscope
