// Gapped copies: copies of a block in which a few lines were inserted,
// removed or changed. The exact classes find such a copy as pieces, one class
// each; here the pieces are joined again when they follow one another in
// every copy with at most maxGap lines between them on each side.
//
// A gapped class is a chain of piece classes c1 -> c2 -> ... -> ck with the
// copies that go through all of them: a copy is one copy of each piece, the
// next piece starting 0..maxGap lines after the end of the one before. The
// rules, each chosen so that the work is linear in the pieces' copies and the
// same on every run:
//   - a link joins a copy of c to a copy of c' (c' not c) that starts within
//     the gap after it (the first kMaxLinksPerCopy such copies, by start and
//     then by class order); links between c and c' pair each copy once (the
//     smallest gap first), and count when at least two remain and not every
//     one of them has gap 0 (an unbroken run is an exact class already);
//   - each class keeps its best link group to a next class and from a
//     previous one (most copies, then the longer class, then class order), so
//     the classes form chains; a cycle is cut before its first class;
//   - a chain is cut where the copies that arrive at a class are not the
//     copies that go on from it, so that every piece of a gapped class has
//     the same copies;
//   - keep decides which gapped classes count (threshold, token floor).
// Class order: by the first copy's start, then the longer first.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/CloneClasses.h"

namespace twinscope {

// Candidate links looked at per copy, a bound on the work where many classes
// start near one line (long runs of equal lines).
inline constexpr int kMaxLinksPerCopy = 16;
// Links made in all, per line of the input: real code makes well below 1
// (exact lines) and below 8 by shapes; beyond it (an input copied over and
// over with small changes, every short run repeating everywhere) nothing is
// joined, a bound on the time.
inline constexpr int kMaxLinksPerLine = 8;

struct GappedClass {
    std::vector<int> pieces;               // index into the pieces given, in order
    std::vector<int> lengths;              // lines of each piece
    std::vector<std::vector<int>> copies;  // per copy, the start of each piece; by first start
    int Length() const;                    // lines of all pieces together
    bool operator==(const GappedClass&) const = default;
};

struct GappedJoin {
    std::vector<GappedClass> classes;  // in the order of their first pieces' class order
    // Per piece: every copy of it is in a gapped class that was kept, so the
    // piece is not a class of its own.
    std::vector<bool> absorbed;
    bool overBudget = false;  // more links than kMaxLinksPerLine allows: nothing joined
};

// Joins pieces (FindCloneClasses of a run, any threshold) whose copies lie
// in lines [0, lineCount). A gapped copy lies in one part (parts: per line,
// its part's number, as the files of a joined listing; empty: all one part).
// maxGap <= 0 joins nothing. The links are made on up to jobs threads; the
// result is the same for any jobs.
GappedJoin JoinGappedCopies(std::span<const CloneClass> pieces, int lineCount, int maxGap,
                            const std::function<bool(const GappedClass&)>& keep,
                            std::span<const int> parts = {}, int jobs = 1);

// The step of a run's classes: joins found (FindCloneClasses at threshold 2)
// into the gapped classes of at least minLength lines whose first copy's
// pieces hold minTokens tokens (tokens(first, length) of a stretch; 0 counts
// none; overBudget, when given, says whether the links were too many to
// join anything), and leaves in found the classes of minLength lines or more that no
// gapped class takes in whole.
std::vector<GappedClass> TakeGappedClasses(std::vector<CloneClass>& found, int lineCount,
                                           int maxGap, int minLength, int minTokens,
                                           const std::function<long long(int, int)>& tokens,
                                           std::span<const int> parts = {},
                                           bool* overBudget = nullptr, int jobs = 1);

}  // namespace twinscope
