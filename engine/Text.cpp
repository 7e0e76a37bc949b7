#include "engine/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/Errors.h"

namespace twinscope {

std::string_view CopyView(std::string_view s, Pos p, Pos count) {
    if (count < 1)
        return {};
    if (p < 1)
        p = 1;
    const Pos len = static_cast<Pos>(s.size());
    if (p > len)
        return {};
    // Comparing count with what is left avoids computing p + count, which could overflow. For
    // "abcde" with p = 4 and count = 10, min(10, 2) gives "de".
    return s.substr(static_cast<std::size_t>(p - 1),
                    static_cast<std::size_t>(std::min(count, len - p + 1)));
}

std::string_view CopyFromView(std::string_view s, Pos c) {
    // A column below 1 reads as 1; clamping first also keeps the count from
    // overflowing for absurdly negative columns.
    if (c < 1)
        c = 1;
    return CopyView(s, c, static_cast<Pos>(s.size()) - c + 1);
}

Pos Find(std::string_view needle, std::string_view s) {
    if (needle.empty())
        return 0;
    const auto at = s.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<Pos>(at) + 1;
}

std::string_view StripView(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be stripped
    // as blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

bool IsBlankText(std::string_view s) {
    return StripView(s).empty();
}

std::size_t LeadingZeros(std::string_view s) {
    std::size_t n = 0;
    // The bound keeps memcmp inside the view. Eleven zeros take one block of eight here and three
    // single steps below.
    while (n + 8 <= s.size() && std::memcmp(s.data() + n, "00000000", 8) == 0)
        n += 8;
    while (n < s.size() && s[n] == '0')
        ++n;
    return n;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view::compare uses char_traits<char>, which compares as
    // unsigned char; that is exactly the byte order we need.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

std::optional<int> ParseInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    s.remove_prefix(i);
    if (s.empty())
        return std::nullopt;

    std::size_t hexStart = 0;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') {
        hexStart = 1;
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hexStart = 2;
    }
    if (hexStart > 0) {
        std::string_view digits = s.substr(hexStart);
        if (digits.empty())
            return std::nullopt;
        std::uint64_t v = 0;
        for (char c : digits) {
            const int h = HexDigitValue(static_cast<unsigned char>(c));
            if (h < 0)
                return std::nullopt;
            v = v * 16 + static_cast<unsigned>(h);
            if (v > 0xFFFFFFFFull)
                return std::nullopt;
        }
        return static_cast<int>(static_cast<std::uint32_t>(v));
    }

    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!IsDigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL || v < -2147483648LL)
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

int StrToIntDef(std::string_view s, int def) {
    return ParseInt(s).value_or(def);
}

int StrToInt(std::string_view s) {
    if (auto v = ParseInt(s))
        return *v;
    // The text may be a whole line of a binary file; an error box must stay
    // readable, so a long text is named by its beginning only.
    throw ConversionError("'" + Excerpt(s, 60) + "' is not a valid integer value");
}

std::string Excerpt(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes)
        return std::string(s);
    // s[cut] is the first byte left out, and it exists because s is longer than maxBytes. With
    // maxBytes 60 and a three-byte sequence at offsets 58 to 60, cut moves back to 58.
    std::size_t cut = maxBytes;
    // Back to the first byte of a sequence (continuation bytes are 10xxxxxx),
    // at most three bytes, so that invalid UTF-8 cannot move the cut far.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80;
         ++back)
        --cut;
    // Still on a continuation byte, so this is no valid sequence and the full length is used.
    if ((static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        cut = maxBytes;
    return std::string(s.substr(0, cut)) + "...";
}

std::string IntToStr(long long v) {
    return std::to_string(v);
}

}  // namespace twinscope
