// The one rule by which the bytes of a file become lines: CR LF, a lone CR
// and a lone LF each end a line; a line end at the very end adds no empty
// line; a zero byte ends the text; a UTF-8 byte-order mark at the start is
// dropped. StringList::LoadFromBytes and the multi-file join both cut by it,
// so that a file joined with others has the lines it has when loaded alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace twinscope {

// The part of bytes that holds lines: up to the first zero byte, less a
// leading UTF-8 byte-order mark.
inline std::string_view LineBytes(std::string_view bytes) {
    if (const auto zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

// Calls onLine(line) for every line of text, which LineBytes has already
// trimmed; each line is a view into text, without its line end.
template <typename OnLine>
void ForEachLineOfText(std::string_view text, OnLine&& onLine) {
    const std::size_t n = text.size();
    const char* const data = text.data();
    // The next CR and LF at or after the line start, each searched for once
    // over the text with memchr: a file of CR line ends never rescans its
    // rest per line, and one of LF line ends looks for a CR only once.
    auto next = [&](char c, std::size_t from) {
        const void* at = std::memchr(data + from, c, n - from);
        return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : n;
    };
    std::size_t nextCr = 0;
    std::size_t nextLf = 0;
    bool crFound = false;
    bool lfFound = false;
    for (std::size_t start = 0; start < n;) {
        if (!crFound || nextCr < start) {
            nextCr = next('\r', start);
            crFound = true;
        }
        if (!lfFound || nextLf < start) {
            nextLf = next('\n', start);
            lfFound = true;
        }
        std::size_t end = std::min(nextCr, nextLf);
        onLine(std::string_view(data + start, end - start));
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

// Calls onLine(line) for every line of a file's bytes, in order.
template <typename OnLine>
void ForEachLine(std::string_view bytes, OnLine&& onLine) {
    ForEachLineOfText(LineBytes(bytes), onLine);
}

}  // namespace twinscope
