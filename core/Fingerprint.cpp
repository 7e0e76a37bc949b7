/*
 * Spells a 64-bit fingerprint as sixteen lowercase hex digits, leading zeros kept.
 */
#include "core/Clones.h"

namespace twinscope {

std::string FingerprintHex(std::uint64_t fingerprint) {
    static const char* const kHex = "0123456789abcdef";
    std::string text(16, '0');
    // Runs from the back, since the lowest four bits give the last digit.
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
        *digit = kHex[fingerprint & 15];
        fingerprint >>= 4;
    }
    return text;
}

}  // namespace twinscope
