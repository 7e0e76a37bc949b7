#include "core/RunText.h"

#include <climits>

#include "engine/Errors.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// The number field of a prepared line: its first textColumn-1 bytes, stripped.
std::string_view NumberField(std::string_view line, int textColumn) {
    return StripView(CopyView(line, 1, textColumn - 1));
}

}  // namespace

LineStepReading ReadLineStep(const StringList& listing, int textColumn, bool secondReading) {
    if (listing.Count() < 2)
        throw IndexError("The listing has fewer than two non-blank lines");
    LineStepReading reading;
    const std::string_view s0 = NumberField(listing.Get(0), textColumn);
    const std::string_view s1 = NumberField(listing.Get(1), textColumn);
    reading.first = s0;
    reading.second = s1;
    long long a = StrToIntDef(s0, -1);
    long long b = StrToIntDef(s1, -1);
    if (secondReading && a == -1 && b == -1) {
        // A listing renumbered in front of its old numbers: "1 20", "2 10".
        const Pos p0 = Find(" ", s0);
        const Pos p1 = Find(" ", s1);
        if (p0 > 0 && p0 == p1) {
            a = StrToIntDef(CopyView(s0, 1, p0 - 1), -1);
            b = StrToIntDef(CopyView(s1, 1, p1 - 1), -1);
        }
    }
    reading.numbersRead = a != -1 && b != -1;
    // Both numbers span the whole 32-bit range, so their difference may not
    // fit; any value out of range is as far outside 1 to 10 as its clamp.
    const long long step = b - a;
    reading.step = step > INT_MAX ? INT_MAX : step < INT_MIN ? INT_MIN : static_cast<int>(step);
    return reading;
}

int LineStepOf(const StringList& listing, int textColumn, bool secondReading) {
    return ReadLineStep(listing, textColumn, secondReading).step;
}

std::string TimeText(std::uint32_t elapsedMs) {
    if (elapsedMs < 10000)
        return IntToStr(elapsedMs) + " milliseconds";
    const std::uint32_t seconds = elapsedMs / 1000;
    const std::uint32_t tenths = (elapsedMs - seconds * 1000) / 100;
    if (tenths == 0)
        return IntToStr(seconds) + " seconds";
    return IntToStr(seconds) + "." + IntToStr(tenths) + " seconds";
}

std::string StatusText(int lineCount, std::uint32_t elapsedMs) {
    return "Processed " + IntToStr(lineCount) + " lines in " + TimeText(elapsedMs);
}

}  // namespace twinscope
