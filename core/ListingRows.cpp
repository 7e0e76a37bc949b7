#include "core/ListingRows.h"

#include <limits>

#include "engine/Text.h"

namespace twinscope {

long long LeadingNumberOf(std::string_view line) {
    constexpr long long kCap = 1LL << 62;
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return -1;
    // Leading zeros add nothing. Once capped the value stays so, and the rest
    // of the digits need no reading.
    std::size_t i = LeadingZeros(line);
    long long v = 0;
    for (; i < line.size() && v < kCap; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            break;
        v = v >= kCap / 10 ? kCap : v * 10 + (c - '0');
    }
    return v;
}

std::optional<long long> LineNumberValue(std::string_view field) {
    if (field.empty())
        return std::nullopt;
    long long value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return value;
}

}  // namespace twinscope
