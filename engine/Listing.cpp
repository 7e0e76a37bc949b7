#include "engine/Listing.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/Errors.h"
#include "engine/Text.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

constexpr std::size_t kMaxPaddingBytes = std::size_t{1} << 30;

// The two measures taken of every line: the digit run from column 1 and the
// white space right after it (the leading white space when there are no digits).
struct LineShape {
    int digits = 0;
    int separator = 0;
};

LineShape Measure(std::string_view line) {
    LineShape shape;
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n && IsDigit(static_cast<unsigned char>(line[i])))
        ++i;
    shape.digits = static_cast<int>(i);
    const std::size_t separatorStart = i;
    while (i < n && IsWhite(static_cast<unsigned char>(line[i])))
        ++i;
    shape.separator = static_cast<int>(i - separatorStart);
    return shape;
}

// The value of a line's leading digits. The strict conversion raises the
// error that reaches the user when the number needs more than 31 bits.
int LineValue(std::string_view line, int digits) {
    return StrToInt(line.substr(0, static_cast<std::size_t>(digits)));
}

int DecimalDigits(int n) {
    int w = 1;
    while (n >= 10) {
        n /= 10;
        ++w;
    }
    return w;
}

}  // namespace

int PrepareListing(StringList& listing) {
    if (listing.Empty())
        return 0;
    listing.DeleteIf([](const StringList::Entry& e) { return IsBlankText(e.text); });
    if (listing.Empty())
        return 0;

    const LineShape first = Measure(listing.Get(0));
    int minDigits = first.digits;
    int maxDigits = first.digits;
    int minSeparator = first.separator;
    int prev = 0;
    if (first.digits > 0)
        prev = LineValue(listing.Get(0), first.digits);
    bool increasing = true;

    // Measuring stops at the first line without a leading digit: that line
    // decides on fresh numbering, and nothing after it is looked at (so a
    // too-large number further down cannot raise).
    for (int i = 1; i < listing.Count() && minDigits > 0; ++i) {
        const std::string& line = listing.Get(i);
        const LineShape shape = Measure(line);
        minSeparator = std::min(minSeparator, shape.separator);
        minDigits = std::min(minDigits, shape.digits);
        maxDigits = std::max(maxDigits, shape.digits);
        if (minDigits == 0)
            break;
        const int value = LineValue(line, shape.digits);
        increasing = increasing && value > prev;
        prev = value;
    }

    if (minDigits == 0)
        return NumberLines(listing) + minSeparator;

    if (minDigits < maxDigits)
        PadLineNumbers(maxDigits, listing);
    if (increasing)
        return maxDigits + minSeparator + 1;
    // The old, padded numbers stay in front of the text; TextColumn skips the
    // new prefix, the old number field and the common separator.
    return NumberLines(listing) + maxDigits + minSeparator;
}

int NumberLines(StringList& listing) {
    const int count = listing.Count();
    const int width = DecimalDigits(count);
    // Pieces on several threads: each entry is its own string, and the
    // readers leave room for the prefix, so most lines change in place.
    constexpr int kPiece = 1 << 15;
    ParallelFor((count + kPiece - 1) / kPiece, EngineJobs(), [&](int piece) {
        const int begin = piece * kPiece;
        const int end = std::min(count, begin + kPiece);
        // The number of the line before the piece, then counted up in the
        // digits themselves: no conversion per line.
        const std::string first = IntToStr(begin);
        std::string prefix(static_cast<std::size_t>(width) - first.size(), '0');
        prefix += first;
        prefix += ' ';
        for (int i = begin; i < end; ++i) {
            for (std::size_t d = static_cast<std::size_t>(width); d-- > 0;) {
                if (prefix[d] != '9') {
                    ++prefix[d];
                    break;
                }
                prefix[d] = '0';
            }
            listing.Prepend(i, prefix);
        }
    });
    return width + 2;
}

void PadLineNumbers(int width, StringList& listing) {
    // Leading zeros let a number field of any width hold a small value, and
    // every line is padded to the widest one: a single line of millions of
    // zeros would multiply the listing until memory runs out. Refuse that
    // with an error the user can read instead.
    std::size_t padding = 0;
    for (const auto& e : listing.Entries()) {
        const int digits = Measure(e.text).digits;
        if (digits < width)
            padding += static_cast<std::size_t>(width - digits);
    }
    if (padding > kMaxPaddingBytes) {
        throw Error("Cannot pad the line numbers to " + IntToStr(width) +
                    " digits: the listing would grow by more than " +
                    IntToStr(kMaxPaddingBytes >> 20) + " MB");
    }
    const std::string zeros(static_cast<std::size_t>(width), '0');
    for (int i = 0; i < listing.Count(); ++i) {
        const int digits = Measure(listing.Get(i)).digits;
        if (digits < width)
            listing.Prepend(
                i, std::string_view(zeros).substr(0, static_cast<std::size_t>(width - digits)));
    }
}

int RowOfOversizedNumber(const StringList& listing) {
    // Preparation reads numbers up to the first row without a leading digit.
    for (int i = 0; i < listing.Count(); ++i) {
        const std::string& line = listing.Get(i);
        std::size_t d = 0;
        while (d < line.size() && IsDigit(static_cast<unsigned char>(line[d])))
            ++d;
        if (d == 0)
            break;
        if (StrToIntDef(std::string_view(line).substr(0, d), -1) < 0)
            return i;
    }
    return -1;
}

}  // namespace twinscope
