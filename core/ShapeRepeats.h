// Regions of shapes that repeat with a short period: a list, a table, a run of
// similar calls. Every line of such a region has the shape of the line one
// period before it, so the region matches itself at every shift and its
// copies overlap; its shapes say nothing a copy could be told by. The lines
// of a region are therefore numbered: the first line of each period gets its
// place in the region, so that the region no longer matches itself, while two
// regions of the same shapes (a table copied with other values) still match
// from their starts, period by period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope {

// Periods up to this many lines are looked for: longer repeats are blocks of
// code (getters of four lines) that real copies are made of, and where two
// copies of such code hold regions of other lengths, numbering them would
// cut the copies apart.
inline constexpr int kMaxRepeatPeriod = 3;

// The numbered lines of one file's shapes: for each line that starts a
// period of a region, its index in the list with its period's number in the
// region (0 for the first). A region is a stretch of at least 2p + 1 lines,
// each but the first p of which has the shape of the line p before it, for
// some p up to kMaxRepeatPeriod. Regions are taken from the first line on
// (the longest of those that begin together, of equal ones the shortest
// period), and never share a line. In line order.
// hashes are those of the shapes, equal(a, b) says whether lines a and b have
// one shape. Linear in the lines for each period.
struct RepeatMark {
    std::size_t line = 0;
    std::size_t period = 0;  // the period's number within its region
};
template <typename Equal>
std::vector<RepeatMark> FindRepeatMarks(std::span<const std::uint64_t> hashes, Equal equal);

// The mark appended to a numbered line's shape: no lexed shape holds
// kEscapeMark before 'R' (escapes are followed by 0x40..0x44 or 0x60).
void AppendRepeatMark(std::string& shape, std::size_t period);

}  // namespace twinscope

#include "core/ShapeRepeats.inl"
