/*
 * Searches at most the leading kBinaryCheckBytes; substr accepts shorter input.
 */
#include "app/core/BinaryCheck.h"

namespace twinscope {

bool LooksBinary(std::string_view firstBytes) {
    return firstBytes.substr(0, kBinaryCheckBytes).find('\0') != std::string_view::npos;
}

}  // namespace twinscope
