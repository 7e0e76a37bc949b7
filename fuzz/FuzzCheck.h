// Shared by the fuzz targets: a failed property ends the process at once, so
// that libFuzzer (or the corpus replay under ctest) records the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace twinscope::fuzz {

[[noreturn]] inline void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz property violated: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, std::string_view what) {
    if (!holds)
        Fail(what);
}

}  // namespace twinscope::fuzz
