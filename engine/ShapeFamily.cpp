// Which shape lexer and keywords read a file: by the ending of its name.
#include <array>
#include <utility>

#include "engine/Shape.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

using L = ShapeLanguage;
using F = ShapeFamily;

// Endings stand without their dot, since the lookup compares them with the text after it. Each
// occurs once, so the order of entries does not affect the result.
constexpr std::pair<std::string_view, ShapeLanguage> kEndings[] = {
    {"c", L::C},           {"h", L::Cpp},          {"cc", L::Cpp},         {"cpp", L::Cpp},
    {"cxx", L::Cpp},       {"hpp", L::Cpp},        {"hh", L::Cpp},         {"hxx", L::Cpp},
    {"m", L::ObjectiveC},  {"mm", L::ObjectiveC},  {"java", L::Java},      {"cs", L::CSharp},
    {"js", L::JavaScript}, {"mjs", L::JavaScript}, {"cjs", L::JavaScript}, {"jsx", L::JavaScript},
    {"ts", L::TypeScript}, {"tsx", L::TypeScript}, {"go", L::Go},          {"rs", L::Rust},
    {"swift", L::Swift},   {"kt", L::Kotlin},      {"kts", L::Kotlin},     {"scala", L::Scala},
    {"php", L::Php},       {"py", L::Python},      {"pyw", L::Python},     {"sh", L::Shell},
    {"bash", L::Shell},    {"pl", L::Perl},        {"pm", L::Perl},        {"rb", L::Ruby},
    {"sql", L::Sql},       {"pas", L::Pascal},     {"pp", L::Pascal},      {"dpr", L::Pascal},
    {"f", L::Fortran},     {"for", L::Fortran},    {"f77", L::Fortran},    {"f90", L::Fortran},
    {"f95", L::Fortran},   {"f03", L::Fortran},    {"f08", L::Fortran},    {"cob", L::Cobol},
    {"cbl", L::Cobol},     {"cpy", L::Cobol},
};

// Indexed by the enumerator's value, so the order must follow ShapeFamily. A forgotten name would
// still compile and leave an empty last entry.
constexpr std::array<std::string_view, kShapeFamilyCount> kFamilyNames = {
    "c", "python", "shell", "perl", "ruby", "sql", "pascal", "fortran", "cobol",
};

// Same rule, in the order of ShapeLanguage: "php" sits at 12 because Php is the thirteenth
// enumerator.
constexpr std::array<std::string_view, kShapeLanguageCount> kLanguageNames = {
    "c",     "c++",  "objective-c", "java",   "c#",     "javascript", "typescript",
    "go",    "rust", "swift",       "kotlin", "scala",  "php",        "python",
    "shell", "perl", "ruby",        "sql",    "pascal", "fortran",    "cobol",
};

// The languages after Scala each make a family of their own, in family order.
static_assert(static_cast<int>(L::Python) - static_cast<int>(F::Python) ==
              static_cast<int>(L::Cobol) - static_cast<int>(F::Cobol));

// The position of the match becomes the enumerator, so T must be the enum whose order names
// follows: "Perl" matches kFamilyNames[3] and gives F::Perl.
template <typename T, std::size_t N>
std::optional<T> ByName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t k = 0; k < N; ++k)
        if (SameTextIgnoringCase(name, names[k]))
            return static_cast<T>(k);
    return std::nullopt;
}

}  // namespace

// Relies on declaration order: whatever precedes Python is C family, and the rest shift by a
// constant, as Ruby 16 - 13 + 1 = 4. The static_assert compares only the two ends, so a swap in
// between would go unnoticed.
ShapeFamily ShapeFamilyOf(ShapeLanguage language) {
    if (language < L::Python)
        return F::CFamily;
    return static_cast<F>(static_cast<int>(language) - static_cast<int>(L::Python) +
                          static_cast<int>(F::Python));
}

std::optional<ShapeLanguage> ShapeLanguageForFile(std::string_view fileName) {
    // Cutting the directories off first keeps a dot in one of them from counting: "src.c/Makefile"
    // has no ending.
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string_view base =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // A leading dot alone marks no ending, so a file named ".c" gives nullopt; "a.b.SQL" is judged
    // by "SQL".
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string_view ending = base.substr(dot + 1);
    for (const auto& [known, language] : kEndings)
        if (SameTextIgnoringCase(ending, known))
            return language;
    return std::nullopt;
}

// Goes through the language, so kEndings stays the one table to extend.
std::optional<ShapeFamily> ShapeFamilyForFile(std::string_view fileName) {
    const std::optional<ShapeLanguage> language = ShapeLanguageForFile(fileName);
    if (!language)
        return std::nullopt;
    return ShapeFamilyOf(*language);
}

// There is no range check: family must be a declared enumerator, or the index runs past the table.
std::string_view ShapeFamilyName(ShapeFamily family) {
    return kFamilyNames[static_cast<std::size_t>(family)];
}

std::optional<ShapeFamily> ShapeFamilyByName(std::string_view name) {
    return ByName<ShapeFamily>(kFamilyNames, name);
}

std::string_view ShapeLanguageName(ShapeLanguage language) {
    return kLanguageNames[static_cast<std::size_t>(language)];
}

// Shares names with the family lookup but not meanings: "c" gives L::C here and F::CFamily there,
// while "java" is known only here.
std::optional<ShapeLanguage> ShapeLanguageByName(std::string_view name) {
    return ByName<ShapeLanguage>(kLanguageNames, name);
}

}  // namespace twinscope
