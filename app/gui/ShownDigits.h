// How the windows show a number padded with more digits than anyone reads
// (a listing numbered with millions of leading zeros): its first kHeadDigits
// digits, the omission mark "…" and its last kTailDigits digits. Line numbers
// fit 32 bits, so the significant digits always show. Only the picture is
// shortened: the listing and the match lines keep every digit.
#pragma once

#include <cstddef>

namespace twinscope {

inline constexpr std::size_t kShownDigits = 24;
inline constexpr std::size_t kHeadDigits = 4;
inline constexpr std::size_t kTailDigits = kShownDigits - kHeadDigits;
inline constexpr char16_t kOmissionMark = u'\u2026';

inline constexpr bool ShownAbbreviated(std::size_t digits) {
    return digits > kShownDigits;
}

}  // namespace twinscope
