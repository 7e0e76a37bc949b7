// Byte-string helpers with the system's own rules: 1-based positions that clamp
// instead of failing, 7-bit character classes, byte-wise unsigned comparison and
// integer conversion in the one syntax that settings, listings and the window
// share. These are hand-written on purpose: the standard library's locale-aware
// and exception-throwing equivalents differ from these rules in small ways.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twinscope {

using Pos = std::ptrdiff_t;

// Up to count bytes of s from the 1-based position p. Empty when count < 1 or p
// lies beyond the end; a p below 1 counts as 1 without shortening count.
std::string_view CopyView(std::string_view s, Pos p, Pos count);
inline std::string Copy(std::string_view s, Pos p, Pos count) {
    return std::string(CopyView(s, p, count));
}
// From the 1-based column c to the end of s (same clamping as Copy).
std::string_view CopyFromView(std::string_view s, Pos c);
inline std::string CopyFrom(std::string_view s, Pos c) {
    return std::string(CopyFromView(s, c));
}

// 1-based position of the first occurrence of needle in s, 0 when absent
// (an empty needle is never found).
Pos Find(std::string_view needle, std::string_view s);

// Removes every byte 0x00..0x20 from both ends.
std::string_view StripView(std::string_view s);
inline std::string Strip(std::string_view s) {
    return std::string(StripView(s));
}
// True when nothing but bytes 0x00..0x20 is in s.
bool IsBlankText(std::string_view s);
// How many '0' bytes s starts with. A line-number field may be padded with
// millions of them, so they are counted eight at a time.
std::size_t LeadingZeros(std::string_view s);

// 7-bit classes: bytes from 0x80 up belong to none.
constexpr bool IsWhite(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}
constexpr bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit (either case); -1 for any other byte.
constexpr int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
constexpr bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Changes a..z only.
std::string UpperCase(std::string_view s);
// Case-insensitive equality in the same 7-bit sense.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Byte-wise unsigned comparison; a proper prefix orders first. <0, 0, >0.
int CompareBytes(std::string_view a, std::string_view b);

// Integer conversion with a default. Leading spaces (0x20 only) are skipped;
// then "+"/"-" and decimal digits within signed 32 bits, or a hexadecimal
// number after "$", "x", "X", "0x" or "0X" (no sign) of at most 32 bits, taken
// as that bit pattern. The text must end right after the digits.
int StrToIntDef(std::string_view s, int def);
// The same syntax; raises ConversionError naming the text instead (its
// Excerpt of 60 bytes).
int StrToInt(std::string_view s);

// How a message quotes a piece of input: its first maxBytes bytes followed by
// "..." when it is longer, cut before a UTF-8 sequence rather than inside one.
// A message about a huge or binary input thus stays one readable line; every
// message that quotes input cuts it this way.
std::string Excerpt(std::string_view s, std::size_t maxBytes);
// Decimal, digits only, "-" for negatives.
std::string IntToStr(long long v);

}  // namespace twinscope
