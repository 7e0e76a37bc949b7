// Line normalisation: blanks, natural-mode labels, comments and references.
//
// The rules are stated as edits of the text in place while walking it. Done
// literally, every edit would rebuild the rest of the line; the walks below
// write an output instead, which gives the same text in one pass.

#include "engine/internal/Normalise.h"

#include <algorithm>
#include <optional>

#include "engine/DupDetector.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

constexpr char kApostrophe = '\'';

bool ReadsAsPositiveNumber(std::string_view s) {
    return StrToIntDef(s, -1) > 0;
}

// The masking rule for the content between two parentheses, with the 0-based
// offset of its first "/" already known (npos when there is none). Empty
// optional: the content stays as it is. Every masked result begins with "$L"
// where the content began with a letter, or is shorter than the content, so a
// masked result always differs from the content.
std::optional<std::string> MaskedContent(std::string_view content, std::size_t slash) {
    const std::size_t n = content.size();
    if (n == 0)
        return std::nullopt;
    const bool letterFirst = IsLetter(static_cast<unsigned char>(content.front()));
    if (n == 4 && ReadsAsPositiveNumber(content))
        return std::string("$L");
    if (letterFirst && content.back() == '.')
        return std::string("$L");
    if (slash == std::string_view::npos)
        return std::nullopt;
    if (slash == 4 && ReadsAsPositiveNumber(content.substr(0, 4)))
        return "$L" + std::string(content.substr(slash));
    if (letterFirst && slash > 0 && content[slash - 1] == '.')
        return "$L" + std::string(content.substr(slash));
    return std::nullopt;
}

}  // namespace

void AppendCompactBlanks(std::string& out, std::string_view text) {
    const std::string_view s = StripView(text);
    // Written through a pointer into room made first: the result is never
    // longer than the text, and a byte-wise append would check the capacity
    // at every byte.
    const std::size_t base = out.size();
    out.resize(base + s.size());
    char* const start = out.data() + base;
    char* w = start;
    bool quoted = false;
    bool blank = false;
    for (const char raw : s) {
        const char c = raw == '\t' ? ' ' : raw;
        if (quoted) {
            *w++ = c;
            quoted = c != kApostrophe;
        } else if (c == ' ') {
            // Only the first blank of a run is kept. Dropping the others at
            // once is the same as deleting them when the run ends: the text is
            // stripped, so every run outside quotes is ended by another byte.
            if (!blank)
                *w++ = ' ';
            blank = true;
        } else {
            blank = false;
            *w++ = c;
            quoted = c == kApostrophe;
        }
    }
    out.resize(base + static_cast<std::size_t>(w - start));
}

std::string DupDetector::CompactBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendCompactBlanks(out, text);
    return out;
}

std::string DupDetector::CleanNaturalLine(std::string_view text) {
    std::string_view w = text;
    const Pos blank = Find(" ", text);
    if (blank > 1 && text[static_cast<std::size_t>(blank - 2)] == '.')
        w = CopyFromView(text, blank + 1);

    const Pos q = Find("/*", w);
    if (q == 0) {
        if (!w.empty() && w.back() == '.' && IsLetter(static_cast<unsigned char>(w.front())))
            return {};
        return std::string(w);
    }
    const std::string_view t = StripView(CopyView(w, 1, q - 1));
    std::size_t apostrophes = 0;
    for (const char c : t)
        apostrophes += c == kApostrophe ? 1 : 0;
    // An odd count means the "/*" stands inside a quoted literal.
    if (apostrophes % 2 == 1)
        return std::string(w);
    return std::string(t);
}

std::string DupDetector::MaskReference(std::string_view content) {
    const std::size_t slash = content.find('/');
    auto masked = MaskedContent(content, slash);
    return masked ? std::move(*masked) : std::string(content);
}

std::string DupDetector::MaskReferences(std::string_view text) {
    // out holds the walked part of the text as changed so far; the rest of
    // the input is still unchanged, since every change lies behind the walk.
    std::string out;
    out.reserve(text.size());
    constexpr std::size_t kNone = std::string::npos;
    std::size_t open = kNone;  // offset of the remembered "(" in out
    // First "/" after the remembered "(", searched only once over each byte:
    // nothing behind the "(" changes while it stays remembered.
    std::size_t slash = kNone;
    std::size_t searchedTo = 0;

    for (const char c : text) {
        if (c == '(') {
            open = out.size();
            slash = kNone;
            searchedTo = open + 1;
            out += c;
            continue;
        }
        if (c == ')' && open != kNone && out.size() - open > 1) {
            if (slash == kNone) {
                const std::size_t at = out.find('/', searchedTo);
                if (at != kNone)
                    slash = at;
                searchedTo = out.size();
            }
            const std::string_view content(out.data() + open + 1, out.size() - open - 1);
            auto masked =
                MaskedContent(content, slash == kNone ? std::string_view::npos : slash - open - 1);
            if (masked) {
                out.resize(open + 1);
                out += *masked;
                open = kNone;
            }
            // Unchanged: the "(" stays remembered, so a later ")" pairs with
            // it again and its content then spans this ")".
        }
        out += c;
    }
    return out;
}

}  // namespace twinscope
