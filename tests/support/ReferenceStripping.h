// A literal transcription of the comment-stripping rules, for tests and fuzz
// targets to hold the production stripper against: plain recursion over
// copied texts, as deep as the block comments a line opens, so only for
// lines of modest length.
#pragma once

#include <string>

#include "engine/DupDetector.h"
#include "engine/Text.h"

namespace twinscope {

// Strips the comments from one line in place and carries block state from line to line through
// openBlock, which is -1 outside a block and otherwise the index of the open start/end pair. Strip
// first finishes a block already open, then removes blocks opening here, then tries whole-line and
// appended markers on what is left. It sets consumed but does not clear it, so callers pass it in
// as false.
struct ReferenceStripper {
    const DupDetector& d;

    std::string Close(const std::string& text, int& openBlock) const {
        const std::string_view e = d.Rules().BlockEnds()->Get(openBlock);
        const Pos q = Find(e, text);
        // Without an end marker openBlock stays as it was, which tells Strip that the whole line
        // lies inside the block.
        if (q == 0)
            return {};
        openBlock = -1;
        return CopyFrom(text, q + static_cast<Pos>(e.size()));
    }

    void Strip(std::string& text, int& openBlock, bool& consumed) const {
        if (openBlock >= 0) {
            text = Close(text, openBlock);
            if (openBlock >= 0) {
                consumed = true;
                return;
            }
        }
        if (d.Rules().BlockStarts()) {
            const int n = d.Rules().BlockStarts()->Count();
            for (int k = 0; k < n; ++k) {
                const std::string_view start = d.Rules().BlockStarts()->Get(k);
                const Pos q = Find(start, text);
                if (q == 0)
                    continue;
                const std::string before = Copy(text, 1, q - 1);
                std::string after = CopyFrom(text, q + static_cast<Pos>(start.size()));
                int sub = k;
                bool subConsumed = false;
                Strip(after, sub, subConsumed);
                if (subConsumed) {
                    text = before;
                    consumed = true;
                    openBlock = sub;
                    return;
                }
                text = before + " " + after;
            }
        }
        if (d.Rules().WholeLineMarkers()) {
            for (int j = 0; j < d.Rules().WholeLineMarkers()->Count(); ++j) {
                const std::string_view m = d.Rules().WholeLineMarkers()->Get(j);
                const long long c = d.Rules().WholeLineMarkers()->GetTag(j);
                // At least one character must follow the marker: two characters at column 1 need a
                // length of 3.
                if (static_cast<long long>(text.size()) >
                        c + static_cast<long long>(m.size()) - 1 &&
                    Copy(text, c, static_cast<Pos>(m.size())) == m) {
                    text.clear();
                    consumed = true;
                    return;
                }
            }
        }
        if (d.Rules().AppendedMarkers()) {
            for (int j = 0; j < d.Rules().AppendedMarkers()->Count(); ++j) {
                // List order decides, not position in the line: the first marker found cuts the
                // text, and later ones go untried.
                const Pos q = Find(d.Rules().AppendedMarkers()->Get(j), text);
                if (q == 0)
                    continue;
                if (q == 1) {
                    text.clear();
                    consumed = true;
                    return;
                }
                text = Copy(text, 1, q - 1);
                return;
            }
        }
    }
};

}  // namespace twinscope
