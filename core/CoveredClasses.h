// Classes that repeat the places of another: a class whose every copy lies
// inside a different copy of one other class at least as long shows a
// reader no place that the other does not, and is left out.
//
// Such classes come from the ways the classes are found, not from the code:
//   - token runs: a run of similar entries (a table) matches itself shifted
//     by one, two, three entries, and each shift is a class over the same
//     places as the whole run;
//   - gapped classes: a chain of pieces may span an exact class (its "gap"
//     the same line in every copy), or two chains may join the same places
//     through different gaps.
// An exact class of lines is maximal as found, never inside another that
// way, and always stays; token runs and gapped classes may be left out.
//
// A copy's place is its range of entries (TranList lines or tokens), from
// its first to its last, gaps included; a class's length is its matched
// entries. Of two classes that cover each other (the same places), the one
// that ranks above stays: the longer, then the one of fewer gap lines, then
// the one whose first copy comes first, then the one listed first.
//
// The work is a sort of all copies by start and a sweep over them: per
// class that may go, a bounded number of the copies that begin before its
// first one (the nearest and those that reach farthest) name the classes
// tried as its cover; a cover beyond those bounds is not seen, and both
// classes stay.
#pragma once

#include <cstddef>
#include <vector>

#include "core/Clones.h"

namespace twinscope {

// Copies looked back at from a class's first copy for classes that contain it.
inline constexpr int kMaxCoverLookBack = 256;
// Of the copies that begin before it, those that reach farthest, looked at
// too: the copies of a long class lie far before the short ones inside them.
inline constexpr int kMaxCoverReach = 8;
// Classes tried as the cover of one class.
inline constexpr int kMaxCoverTries = 24;
// Copies of a cover looked at for one copy of the class it may cover.
inline constexpr int kMaxCoverWindow = 256;

// Removes from classes, keeping their order, those that another class of
// classes covers as above. Returns how many were removed.
std::size_t DropCoveredClasses(std::vector<CloneClassPlaces>& classes);

}  // namespace twinscope
