// Which shape lexer reads a file: by the ending of its name.
#include <array>
#include <string>
#include <utility>

#include "Shape.h"
#include "Text.h"

namespace twinscope {

namespace {

using Ending = std::pair<std::string_view, ShapeFamily>;

constexpr Ending kEndings[] = {
    {"c", ShapeFamily::CFamily},   {"h", ShapeFamily::CFamily},    {"cc", ShapeFamily::CFamily},
    {"cpp", ShapeFamily::CFamily}, {"cxx", ShapeFamily::CFamily},  {"hpp", ShapeFamily::CFamily},
    {"hh", ShapeFamily::CFamily},  {"hxx", ShapeFamily::CFamily},  {"m", ShapeFamily::CFamily},
    {"mm", ShapeFamily::CFamily},  {"java", ShapeFamily::CFamily}, {"cs", ShapeFamily::CFamily},
    {"js", ShapeFamily::CFamily},  {"mjs", ShapeFamily::CFamily},  {"cjs", ShapeFamily::CFamily},
    {"jsx", ShapeFamily::CFamily}, {"ts", ShapeFamily::CFamily},   {"tsx", ShapeFamily::CFamily},
    {"go", ShapeFamily::CFamily},  {"rs", ShapeFamily::CFamily},   {"swift", ShapeFamily::CFamily},
    {"kt", ShapeFamily::CFamily},  {"kts", ShapeFamily::CFamily},  {"scala", ShapeFamily::CFamily},
    {"php", ShapeFamily::CFamily}, {"py", ShapeFamily::Python},    {"pyw", ShapeFamily::Python},
    {"sh", ShapeFamily::Shell},    {"bash", ShapeFamily::Shell},   {"pl", ShapeFamily::Perl},
    {"pm", ShapeFamily::Perl},     {"rb", ShapeFamily::Ruby},      {"sql", ShapeFamily::Sql},
    {"pas", ShapeFamily::Pascal},  {"pp", ShapeFamily::Pascal},    {"dpr", ShapeFamily::Pascal},
    {"f", ShapeFamily::Fortran},   {"for", ShapeFamily::Fortran},  {"f77", ShapeFamily::Fortran},
    {"f90", ShapeFamily::Fortran}, {"f95", ShapeFamily::Fortran},  {"f03", ShapeFamily::Fortran},
    {"f08", ShapeFamily::Fortran}, {"cob", ShapeFamily::Cobol},    {"cbl", ShapeFamily::Cobol},
    {"cpy", ShapeFamily::Cobol},
};

constexpr std::array<std::string_view, 9> kNames = {
    "c", "python", "shell", "perl", "ruby", "sql", "pascal", "fortran", "cobol",
};

}  // namespace

std::optional<ShapeFamily> ShapeFamilyForFile(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string_view base =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string_view ending = base.substr(dot + 1);
    for (const auto& [known, family] : kEndings)
        if (SameTextIgnoringCase(ending, known))
            return family;
    return std::nullopt;
}

std::string_view ShapeFamilyName(ShapeFamily family) {
    return kNames[static_cast<std::size_t>(family)];
}

std::optional<ShapeFamily> ShapeFamilyByName(std::string_view name) {
    for (std::size_t k = 0; k < kNames.size(); ++k)
        if (SameTextIgnoringCase(name, kNames[k]))
            return static_cast<ShapeFamily>(k);
    return std::nullopt;
}

}  // namespace twinscope
