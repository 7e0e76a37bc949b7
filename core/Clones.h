// Clone classes with their places in the files: every copy of one block
// listed once, with the file and physical lines an editor jumps to.
//
// Built from the groups of equal runs that the engine finds (FindCloneClasses),
// never from the text of match lines, and in memory linear in the copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/MultiFile.h"
#include "core/PlaceLocator.h"
#include "engine/DupDetector.h"

namespace twinscope {

// One copy of a block: where it lies, and what its class says of it.
struct ClonePlace : CopyPlace {
    int firstEntry = 0;     // TranList index of the copy's first line
    bool overlaps = false;  // shares lines with another copy of its class
    // With a baseline: a copy of a known class that the baseline does not
    // hold (a block copied once more).
    bool newCopy = false;
    // Shape matching: the copy's text equals the first copy's; else the
    // names that changed ("total → sum", a few at most).
    bool identical = true;
    std::vector<std::string> renamings;
    // A copy of a gapped class: the TranList entries of each piece (first,
    // length), in order, and the places of the lines between them that this
    // copy has (none where the other copies hold the extra lines).
    std::vector<std::pair<int, int>> pieces;
    std::vector<CopyPlace> gaps;
};

struct CloneClassPlaces {
    int length = 0;                  // executable lines in each copy
    std::uint64_t fingerprint = 0;   // hash of the compared text of the lines
    std::vector<ClonePlace> copies;  // in listing order
    bool known = false;              // found in the baseline (when one is used)
    int tokens = 0;                  // in the first copy's lines; 0 when not counted
    bool tokenRun = false;           // --tokens: length and tokens count the tokens of a copy
    // The copies are pieces of one block with a few lines between them
    // (--max-gap): length counts the pieces' lines; each copy has pieces.
    bool gapped = false;
    std::vector<int> pieceLengths;  // a gapped class: lines of each piece, in order
};

// The duplicated share of a run, for the summary and the CI gate (the other
// figures are the run's files, listing and classes themselves).
struct CloneFigures {
    // Translated lines of the files: a joined listing's header rows are
    // translated too, but belong to no file and count in neither figure.
    int executableLines = 0;
    // Executable lines that lie in at least one copy; each counts once,
    // however many copies (overlapping ones included) cover it.
    int duplicatedLines = 0;
    // Gapped copies were asked for, but the input links its pieces too
    // densely to join them in bounded time: only exact classes are listed.
    bool gapsNotJoined = false;
    // duplicatedLines / executableLines * 100; 0 for no executable lines.
    double Percent() const {
        return executableLines == 0 ? 0.0 : 100.0 * duplicatedLines / executableLines;
    }
};

// Fingerprint text as written in every output: 16 lower-case hex digits.
std::string FingerprintHex(std::uint64_t fingerprint);

// The hash behind fingerprints, over any bytes (XXH3, 64 bits): the same on
// every machine.
std::uint64_t TextFingerprint(std::string_view bytes);

// The fingerprint of a class whose copies' lines compare as these texts.
std::uint64_t LinesFingerprint(const std::vector<std::string_view>& lines);

// The fingerprint of a gapped class whose pieces have these fingerprints
// (each as LinesFingerprint of its lines): never that of a run of lines.
std::uint64_t GappedFingerprint(const std::vector<std::uint64_t>& pieces);

struct CloneInput {
    const DupDetector* detector = nullptr;  // translated: TranList, LineCount
    // The line classes to group: the detector's, or a copy in which some
    // lines were given classes of their own so that they join no copy.
    const std::vector<int>* lineClasses = nullptr;
    const std::vector<int>* tranRows = nullptr;    // TranListRows of the listing
    const std::vector<RowOrigin>* rows = nullptr;  // per listing row; empty: places unknown
    int threshold = 2;
    // With minTokens above 0, a class counts only when the lines of a copy
    // hold at least minTokens tokens in all (lineTokens: per TranList entry).
    const std::vector<int>* lineTokens = nullptr;
    int minTokens = 0;
    int jobs = 1;  // threads for the classes' places
    // Per TranList entry, TextFingerprint of its compared text, for a caller
    // that keeps them (the entries' texts are then not read); nullptr: none.
    const std::vector<std::uint64_t>* lineHashes = nullptr;
    // Pieces of at least 2 lines whose copies follow one another with at
    // most maxGap lines between them are joined into gapped classes
    // (core/GappedCopies.h); 0: none.
    int maxGap = 0;
};

// The classes in their output order: most duplicated lines first
// (length x (copies - 1)), then by the place of the first copy, then longer
// first. Fills figures.
std::vector<CloneClassPlaces> BuildClonePlaces(const CloneInput& input, CloneFigures& figures);

// The figures of classes found over input's entries (BuildClonePlaces's).
CloneFigures FiguresOf(const CloneInput& input, const std::vector<CloneClassPlaces>& classes);
// Puts classes in the output order of BuildClonePlaces.
void SortClonePlaces(std::vector<CloneClassPlaces>& classes);

}  // namespace twinscope
