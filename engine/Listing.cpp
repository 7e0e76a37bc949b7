#include "engine/Listing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Whether any line of listing is blank, looked for in pieces on up to jobs
// threads.
bool AnyBlankLine(const StringList& listing, int jobs) {
    const auto lines = listing.Entries();
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    const int pieces = static_cast<int>((lines.size() + kPiece - 1) / kPiece);
    std::vector<char> blank(static_cast<std::size_t>(pieces), 0);
    ParallelFor(pieces, jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last =
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), begin + kPiece));
        blank[static_cast<std::size_t>(piece)] = std::any_of(
            first, last, [](const StringList::Entry& e) { return IsBlankText(e.text); });
    });
    return std::find(blank.begin(), blank.end(), 1) != blank.end();
}

}  // namespace

int PrepareListing(StringList& listing, int jobs) {
    if (listing.Empty())
        return 0;
    // Readers mostly drop blank lines already: then there is nothing to delete.
    if (AnyBlankLine(listing, jobs))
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
        const std::string_view line = listing.Get(i);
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
        return NumberLines(listing, jobs) + minSeparator;

    if (minDigits < maxDigits)
        PadLineNumbers(maxDigits, listing, jobs);
    if (increasing)
        return maxDigits + minSeparator + 1;
    // The old, padded numbers stay in front of the text; TextColumn skips the
    // new prefix, the old number field and the common separator.
    return NumberLines(listing, jobs) + maxDigits + minSeparator;
}

int NumberLines(StringList& listing, int jobs) {
    const int count = listing.Count();
    const int width = DecimalDigits(count);
    listing.PrependEach([width](int) { return static_cast<std::size_t>(width) + 1; },
                        [width](int i, char* out) {
                            // i + 1 in width digits, padded with '0', and a space.
                            unsigned value = static_cast<unsigned>(i) + 1;
                            for (int d = width; d-- > 0; value /= 10)
                                out[d] = static_cast<char>('0' + value % 10);
                            out[width] = ' ';
                        },
                        jobs);
    return width + 2;
}

void PadLineNumbers(int width, StringList& listing, int jobs) {
    // Leading zeros let a number field of any width hold a small value, and
    // every line is padded to the widest one: a single line of millions of
    // zeros would multiply the listing until memory runs out. Refuse that
    // with an error the user can read instead.
    std::vector<std::size_t> padding(static_cast<std::size_t>(listing.Count()), 0);
    std::size_t total = 0;
    for (int i = 0; i < listing.Count(); ++i) {
        const int digits = Measure(listing.Get(i)).digits;
        if (digits < width) {
            padding[static_cast<std::size_t>(i)] = static_cast<std::size_t>(width - digits);
            total += static_cast<std::size_t>(width - digits);
        }
    }
    if (total > kMaxPaddingBytes) {
        throw Error("Cannot pad the line numbers to " + IntToStr(width) +
                    " digits: the listing would grow by more than " +
                    IntToStr(kMaxPaddingBytes >> 20) + " MB");
    }
    if (total == 0)
        return;
    listing.PrependEach([&padding](int i) { return padding[static_cast<std::size_t>(i)]; },
                        [&padding](int i, char* out) {
                            std::memset(out, '0', padding[static_cast<std::size_t>(i)]);
                        },
                        jobs);
}

int RowOfOversizedNumber(const StringList& listing) {
    return FindOversizedNumber(listing).row;
}

OversizedNumber FindOversizedNumber(const StringList& listing) {
    // Preparation reads numbers up to the first row without a leading digit.
    for (int i = 0; i < listing.Count(); ++i) {
        const std::string_view line = listing.Get(i);
        std::size_t d = 0;
        while (d < line.size() && IsDigit(static_cast<unsigned char>(line[d])))
            ++d;
        if (d == 0)
            break;
        if (StrToIntDef(std::string_view(line).substr(0, d), -1) < 0)
            return {i, static_cast<int>(d)};
    }
    return {};
}

}  // namespace twinscope
