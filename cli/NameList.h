// The names of a --files-from list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/NameSplit.h"

namespace twinscope::cli {

// A list longer than this is refused: far more names than any tree holds.
inline constexpr std::size_t kMaxNameListBytes = std::size_t{256} << 20;

// Reads the list at source ("-": standard input), its names cut as
// SplitNameList cuts them. Raises CliError when the list cannot be read, holds
// more than maxBytes, or holds a NUL byte without nulSeparated.
std::vector<std::string> ReadNameList(const std::string& source, bool nulSeparated,
                                      std::size_t maxBytes = kMaxNameListBytes);

}  // namespace twinscope::cli
