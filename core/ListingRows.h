// The numbers of listing lines and of match-line fields (the rows and files
// they name: PlaceLocator).
#pragma once

#include <optional>
#include <string_view>

namespace twinscope {

// Value of the digits from column 1 of a listing line; -1 when column 1 is
// not a digit. Saturates far above any 32-bit number instead of wrapping.
long long LeadingNumberOf(std::string_view line);

// The value of a line-number field of a match line (digits only, leading
// zeros allowed); nullopt for anything else, an empty field or a value that
// no listing row can carry (beyond 32 bits) included.
std::optional<long long> LineNumberValue(std::string_view field);

// Tag value marking a FileList entry whose file contributed no lines.
inline constexpr int kNoHeaderRow = -1;

}  // namespace twinscope
