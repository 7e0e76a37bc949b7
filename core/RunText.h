// Pieces of an analysis run that both front ends share: the line step read
// from the first two listing lines, and the status text with its time text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/StringList.h"

namespace twinscope {

// Number of listing line 1 minus number of line 0, both read from their
// first textColumn-1 bytes, stripped (-1 when not an integer). With
// secondReading, when both are -1 and both fields hold a space at the same
// position, the parts before it are read instead (a renumbered listing that
// keeps its old numbers). Raises IndexError "The listing has fewer than two
// non-blank lines" when the listing has fewer than two lines. A difference
// beyond the int range is clamped to it.
int LineStepOf(const StringList& listing, int textColumn, bool secondReading);

// LineStepOf with what it read, so that a caller can say why a step is not
// used: numbersRead is false when either number field gave no integer (both
// readings tried); first and second are the stripped fields, views into
// listing.
struct LineStepReading {
    int step = 0;
    bool numbersRead = false;
    std::string_view first;
    std::string_view second;
};
LineStepReading ReadLineStep(const StringList& listing, int textColumn, bool secondReading);

// Whether a listing of this line step is analysed: steps of 1 to 10.
constexpr bool LineStepAnalysed(int step) {
    return step >= 1 && step <= 10;
}

// "N milliseconds" below 10 s, else "S seconds" or "S.D seconds" (tenths cut).
std::string TimeText(std::uint32_t elapsedMs);
// "Processed N lines in " + TimeText.
std::string StatusText(int lineCount, std::uint32_t elapsedMs);

}  // namespace twinscope
