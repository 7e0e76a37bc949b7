// Where two long texts part, for failure messages that stay short: a
// comparison of megabytes of output by EXPECT_EQ would print (and first
// compute) a difference of all their lines.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace twinscope::testing {

// "" when the texts are equal; else the number and both versions of the
// first line that differs.
inline std::string FirstDifference(std::string_view got, std::string_view want) {
    if (got == want)
        return "";
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin())
            .first -
        got.begin());
    const std::size_t start = got.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string_view::npos || at == 0 ? 0 : start + 1;
    auto lineAt = [&](std::string_view text) {
        return std::string(text.substr(from, text.find('\n', from) - from));
    };
    const auto line = std::count(got.begin(), got.begin() + static_cast<long>(from), '\n') + 1;
    return "line " + std::to_string(line) + " is\n  " + lineAt(got) + "\ninstead of\n  " +
           lineAt(want) + "\n(" + std::to_string(got.size()) + " bytes instead of " +
           std::to_string(want.size()) + ")";
}

}  // namespace twinscope::testing
