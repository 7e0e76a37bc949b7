// Telling a binary file (an executable, an image, an archive) from a text
// listing before it is analysed: reading stops at a zero byte, so a binary
// file would otherwise come out as a line or two of noise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twinscope {

// How much of the start of a file the check looks at.
inline constexpr std::size_t kBinaryCheckBytes = 8192;

// A zero byte among the first kBinaryCheckBytes of firstBytes (the start of a
// file; more may be passed). Text in any 8-bit or UTF-8 encoding has none.
bool LooksBinary(std::string_view firstBytes);

// The message that refuses the file at path because it looks binary.
std::string BinaryFileRefusal(const std::string& path);

}  // namespace twinscope
