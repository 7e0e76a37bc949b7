// Which shape lexer and keywords read a file: its row in the table of
// languages (SourceLanguages.h), and the names of families and languages.
#include <array>

#include "engine/Shape.h"
#include "engine/SourceLanguages.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

using L = ShapeLanguage;
using F = ShapeFamily;

// Indexed by the value of ShapeFamily, so the order must match the enum. A name left out would
// still compile and leave an empty entry at the end.
constexpr std::array<std::string_view, kShapeFamilyCount> kFamilyNames = {
    "c", "python", "shell", "perl", "ruby", "sql", "pascal", "fortran", "cobol",
};

// In the order of ShapeLanguage; from "python" on, the names repeat those of kFamilyNames.
constexpr std::array<std::string_view, kShapeLanguageCount> kLanguageNames = {
    "c",     "c++",  "objective-c", "java",   "c#",     "javascript", "typescript",
    "go",    "rust", "swift",       "kotlin", "scala",  "php",        "python",
    "shell", "perl", "ruby",        "sql",    "pascal", "fortran",    "cobol",
};

// The languages after Scala each make a family of their own, in family order.
static_assert(static_cast<int>(L::Python) - static_cast<int>(F::Python) ==
              static_cast<int>(L::Cobol) - static_cast<int>(F::Cobol));

// The position of the match is the enum value: "SQL" gives 5 among the families and 17 among the
// languages, Sql in both.
template <typename T, std::size_t N>
std::optional<T> ByName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t k = 0; k < N; ++k)
        if (SameTextIgnoringCase(name, names[k]))
            return static_cast<T>(k);
    return std::nullopt;
}

}  // namespace

ShapeFamily ShapeFamilyOf(ShapeLanguage language) {
    // Needs every C-family language, Php included, to be declared before Python.
    if (language < L::Python)
        return F::CFamily;
    // Ruby: 16 - 13 + 1 = 4, which is ShapeFamily::Ruby. The static_assert compares only the two
    // ends, so languages between them must keep the families' order.
    return static_cast<F>(static_cast<int>(language) - static_cast<int>(L::Python) +
                          static_cast<int>(F::Python));
}

std::optional<ShapeLanguage> ShapeLanguageForFile(std::string_view fileName) {
    const SourceLanguage* language = SourceLanguageForFile(fileName);
    // A null row and a row whose shape is empty both come out as nullopt.
    return language ? language->shape : std::nullopt;
}

std::optional<ShapeFamily> ShapeFamilyForFile(std::string_view fileName) {
    const std::optional<ShapeLanguage> language = ShapeLanguageForFile(fileName);
    if (!language)
        return std::nullopt;
    return ShapeFamilyOf(*language);
}

std::string_view ShapeFamilyName(ShapeFamily family) {
    // The value indexes the table unchecked, so it must be a declared enumerator.
    return kFamilyNames[static_cast<std::size_t>(family)];
}

std::optional<ShapeFamily> ShapeFamilyByName(std::string_view name) {
    return ByName<ShapeFamily>(kFamilyNames, name);
}

std::string_view ShapeLanguageName(ShapeLanguage language) {
    return kLanguageNames[static_cast<std::size_t>(language)];
}

std::optional<ShapeLanguage> ShapeLanguageByName(std::string_view name) {
    return ByName<ShapeLanguage>(kLanguageNames, name);
}

}  // namespace twinscope
