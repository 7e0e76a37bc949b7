// The bundled example settings files, built into the program at build time
// (core/CMakeLists.txt writes their bytes into a generated source).
#pragma once

#include <string_view>
#include <vector>

namespace twinscope {

struct BuiltInSettingsFile {
    std::string_view name;   // the file name without ".ini": "c-like", ...
    std::string_view bytes;  // the whole file, byte for byte
};

// In the order the build lists them.
const std::vector<BuiltInSettingsFile>& BuiltInSettingsFiles();

}  // namespace twinscope
