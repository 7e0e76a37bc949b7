// The names of a --files-from list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace twinscope::cli {

// A list longer than this is refused: far more names than any tree holds.
inline constexpr std::size_t kMaxNameListBytes = std::size_t{256} << 20;

// Reads the list at source ("-": standard input). Names end at a line feed
// (a CR before it is dropped, so lists written on Windows work) or, with
// nulSeparated, at a NUL byte, and are kept byte for byte otherwise; empty
// names are left out. Raises CliError when the list cannot be read, holds
// more than maxBytes, or holds a NUL byte without nulSeparated.
std::vector<std::string> ReadNameList(const std::string& source, bool nulSeparated,
                                      std::size_t maxBytes = kMaxNameListBytes);

// The same over bytes already read.
std::vector<std::string> SplitNameList(const std::string& bytes, bool nulSeparated);

}  // namespace twinscope::cli
