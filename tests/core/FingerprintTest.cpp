/*
 * Checks FingerprintHex on four values, from zero to all bits set, so that both the padding with
 * zeros and the full width of 16 digits are covered.
 */
#include <gtest/gtest.h>

#include "core/Clones.h"

namespace twinscope {
namespace {

TEST(FingerprintHex, SixteenLowerCaseDigitsZeroPadded) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0000000000000000"},
        {0xab, "00000000000000ab"},
        {0x0123456789abcdefULL, "0123456789abcdef"},
        {0xffffffffffffffffULL, "ffffffffffffffff"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FingerprintHex(value), text) << value;
}

}  // namespace
}  // namespace twinscope
