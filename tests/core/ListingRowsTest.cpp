/*
 * Checks two ways of reading a line number from text. One takes the digits a row starts with and
 * ignores what follows; the other accepts a field only if all of it is a number that a row can
 * carry.
 */
#include "core/ListingRows.h"

#include <gtest/gtest.h>

#include <optional>

namespace twinscope {
namespace {

TEST(LeadingNumberOfTest, DigitsFromColumnOneWithoutWrappingAround) {
    // Both numbers exceed what 64 signed bits hold, so equal results show that the value stops
    // growing instead of wrapping.
    EXPECT_EQ(LeadingNumberOf("99999999999999999999999999 c"),
              LeadingNumberOf("9999999999999999999"));
    EXPECT_GT(LeadingNumberOf("99999999999999999999999999 c"), 2147483647LL);
    EXPECT_EQ(LeadingNumberOf("0042x"), 42);
    // -1 stands for no number, which keeps it apart from a real 0.
    EXPECT_EQ(LeadingNumberOf(" 42"), -1);
    EXPECT_EQ(LeadingNumberOf(""), -1);
    // Runs of leading zeros of every length around the eight passed at once.
    for (std::size_t zeros = 1; zeros <= 25; ++zeros) {
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0')), 0) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "7 x"), 7) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "x1"), 0) << zeros;
        EXPECT_EQ(LeadingNumberOf(std::string(zeros, '0') + "1234567890123"), 1234567890123)
            << zeros;
    }
    // A million leading zeros must not trip the guard against large values.
    EXPECT_EQ(LeadingNumberOf(std::string(1000000, '0') + "5 a"), 5);
}

TEST(LineNumberValueTest, DigitsOfAMatchLineField) {
    const struct {
        std::string field;
        std::optional<long long> value;
    } cases[] = {
        {"12", 12},
        {"0012", 12},
        {std::string(30, '0') + "5", 5},  // a padded listing's width is no size
        {"2147483647", 2147483647LL},
        {"2147483648", std::nullopt},  // no row carries it
        {"", std::nullopt},            // RunEndLineNo's "none"
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineNumberValue(c.field), c.value) << c.field;
}

}  // namespace
}  // namespace twinscope
