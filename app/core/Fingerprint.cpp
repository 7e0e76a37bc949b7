/*
 * Renders a 64-bit fingerprint as sixteen zero-padded lowercase hex digits, so 255 gives
 * 00000000000000ff.
 */
#include <cstdio>

#include "Clones.h"

namespace twinscope {

std::string FingerprintHex(std::uint64_t fingerprint) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}

}  // namespace twinscope
