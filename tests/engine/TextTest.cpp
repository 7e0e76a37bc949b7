/*
 * Pins down the edge cases of the byte-string helpers: cutting, stripping, character classes,
 * comparing, searching and converting integers. Positions count from 1, and letters and blanks are
 * recognised in the 7-bit range only. Tables hold the cases where the rules meet, and the failing
 * row's input is printed with the failure. The conversion tests also fix the wording of the
 * exception message.
 */
#include "engine/Text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "engine/Errors.h"

namespace twinscope {
namespace {

TEST(CopyTest, ClampsPositionAndCount) {
    struct Case {
        const char* s;
        Pos p, count;
        const char* want;
    } cases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 10, "def"}, {"abcdef", 7, 1, ""},
        {"abcdef", 0, 2, "ab"},  {"abcdef", -5, 2, "ab"},  {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},   {"", 1, 1, ""},           {"abcdef", 6, 1, "f"},
    };
    // A start below 1 becomes 1 without using up the count: position -5 with count 2 gives "ab",
    // not an empty text. A count past the end is cut, so position 4 with count 10 gives "def".
    for (const auto& c : cases) {
        EXPECT_EQ(Copy(c.s, c.p, c.count), c.want) << c.s << " " << c.p << " " << c.count;
    }
    EXPECT_EQ(CopyFrom("abcdef", 3), "cdef");
    EXPECT_EQ(CopyFrom("abcdef", 7), "");
    EXPECT_EQ(CopyFrom("abcdef", 0), "abcdef");
    EXPECT_EQ(CopyFrom("abcdef", -5), "abcdef");
    // The extreme values guard the arithmetic: 2 + PTRDIFF_MAX does not fit in ptrdiff_t, so an
    // end computed as position plus count before clamping would overflow.
    EXPECT_EQ(CopyFrom("abcdef", PTRDIFF_MIN), "abcdef");
    EXPECT_EQ(Copy("abcdef", PTRDIFF_MIN, PTRDIFF_MAX), "abcdef");
    EXPECT_EQ(Copy("abcdef", 2, PTRDIFF_MAX), "bcdef");
}

TEST(StripTest, RemovesAllControlBytesAtBothEnds) {
    EXPECT_EQ(Strip(std::string("\x01\t a b \x1A\r\n", 9)), "a b");
    // The explicit length is needed because a string built from the bare literal would end at its
    // first zero byte and be empty.
    EXPECT_EQ(Strip(std::string("\0\0x\0", 4)), "x");
    EXPECT_EQ(Strip("   "), "");
    EXPECT_EQ(Strip("\xA0x\xA0"), "\xA0x\xA0");  // 0xA0 is not blank
}

TEST(CharClassTest, SevenBitOnly) {
    EXPECT_TRUE(IsWhite('\t'));
    EXPECT_TRUE(IsWhite('\r'));
    EXPECT_TRUE(IsWhite(' '));
    // Strip removes byte 0x01 at the ends of a text, yet IsWhite rejects it, so one cannot stand
    // in for the other.
    EXPECT_FALSE(IsWhite(0x01));
    EXPECT_FALSE(IsWhite(0xA0));
    EXPECT_FALSE(IsLetter(0xE9));
    EXPECT_TRUE(IsLetter('z'));
    EXPECT_EQ(UpperCase("ab\xE9z1"), "AB\xE9Z1");
}

TEST(CompareBytesTest, UnsignedAndPrefixFirst) {
    EXPECT_LT(CompareBytes("ab", "abc"), 0);
    // Bytes compare as unsigned: 0xE9 is 233 and sorts after "z" at 122. As a signed char it would
    // be -23 and sort before it.
    EXPECT_GT(CompareBytes("\xE9", "z"), 0);
    EXPECT_LT(CompareBytes("ABC", "abc"), 0);
    EXPECT_EQ(CompareBytes("x", "x"), 0);
    EXPECT_GT(CompareBytes(std::string("a\0", 2), "a"), 0);
}

TEST(StrToIntDefTest, SyntaxTable) {
    // The value -99 marks rejected text, and no row parses to it. Leading blanks are allowed, but
    // a TAB or anything after the digits is not. A sign goes with decimal digits only. Hexadecimal
    // text after $, x or 0x may fill 32 bits and is read as two's complement, so $FFFFFFFF is -1
    // while decimal 2147483648 is rejected. Leading zeros do not count towards the size. The
    // smallest int is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal.
    struct Case {
        const char* s;
        int want;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"99999999999999999999", -99},
        {"$1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0XfF", 255},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$00000000FF", 255},
        {"$100000000", -99},
        {"$", -99},
        {"0x", -99},
        {"-$10", -99},
        {"+0x10", -99},
        {"", -99},
        {"   ", -99},
        {"+", -99},
        {"-", -99},
        {"\t5", -99},
        {"5 ", -99},
        {"5a", -99},
        {"1.5", -99},
        {"$G", -99},
        {" -5", -5},
        {"- 5", -99},
        {"-0", 0},
        {"0", 0},
        {"00", 0},
        {"0x-1", -99},
        {"$ 1", -99},
        {" $ff", 255},
        {"0x7FFFFFFF", 2147483647},
        {"$0", 0},
        {"5\n", -99},
        {"\xB5", -99},
        {"1e3", -99},
        {"00000000000000000000042", 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToIntDef(c.s, -99), c.want) << "'" << c.s << "'";
    }
}

TEST(StrToIntTest, RaisesConversionErrorNamingTheText) {
    EXPECT_EQ(StrToInt(" 12"), 12);
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_THROW(StrToInt(""), ConversionError);
    EXPECT_THROW(StrToInt("\t1"), ConversionError);
    // EXPECT_THROW checks only the type, so the message needs its own try block. FAIL covers the
    // case that the call returns normally.
    try {
        StrToInt("12345678901");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("'12345678901'"), std::string::npos) << e.what();
    }
}

TEST(StrToIntTest, LongTextIsNamedByItsBeginning) {
    // The text has 101 characters, and the message keeps the first 60 followed by three dots.
    const std::string text = std::string(100, '7') + "x";
    try {
        StrToInt(text);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(60, '7') + "...' is not a valid integer value");
    }
}

TEST(ExcerptTest, CutsLongTextsWithoutSplittingACharacter) {
    const std::string e = "\xC3\xA9";         // two bytes
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    // The limit counts bytes, and the three dots come on top of it. In "a", euro, "x" with limit 3
    // the cut would leave two of the euro's three bytes, so it moves back to 1. With limit 4 the
    // euro just fits.
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"", 4, ""},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "abcd..."},
        {"abc" + e, 5, "abc" + e},
        {"abc" + e + "x", 4, "abc..."},  // the cut would fall inside the e
        {"a" + euro + "x", 3, "a..."},
        {"a" + euro + "x", 4, "a" + euro + "..."},
        // A run of continuation bytes is no character: cut where asked.
        {"ab\x80\x80\x80\x80\x80", 5, "ab\x80\x80\x80..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Excerpt(c.in, c.max), c.out) << c.in << " / " << c.max;
}

TEST(IntToStrTest, DigitsOnlyWithMinus) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");
}

TEST(SameTextIgnoringCaseTest, SevenBitLettersOnly) {
    EXPECT_TRUE(SameTextIgnoringCase("BlockComment", "BLOCKCOMMENT"));
    EXPECT_FALSE(SameTextIgnoringCase("abc", "abcd"));
    EXPECT_FALSE(SameTextIgnoringCase("\xE9", "\xC9"));  // Latin-1 e-acute is not a letter
    EXPECT_FALSE(SameTextIgnoringCase("[", "{"));        // 0x5B and 0x7B differ by 0x20 too
}

TEST(FindTest, OneBasedAndEmptyNeedleNeverFound) {
    // The needle is the first argument. The first match wins, and 0 means not found, which cannot
    // clash with a position because those start at 1.
    EXPECT_EQ(Find("//", "a // b // c"), 3);
    EXPECT_EQ(Find("x", "abc"), 0);
    EXPECT_EQ(Find("", "abc"), 0);
}

}  // namespace
}  // namespace twinscope
