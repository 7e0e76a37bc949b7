// A copy of a clone class in a listing pane: its file loaded, its lines
// coloured as a match is coloured and scrolled to; in a run by shapes, the
// tokens in which the two copies on view differ in a colour of their own.
#pragma once

#include <QColor>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Clones.h"
#include "core/ListingFile.h"

struct PaneSelection;

namespace twinscope {

struct FolderAnalysis;
class ListingView;

inline const QColor kCopyColour(0, 0, 255);
// Tokens that differ between the copies on view: red, readable on white
// (contrast near 6:1) and unlike both the copies' blue and the black around.
inline const QColor kChangedTokenColour(204, 0, 0);

// The rows of file (its non-blank lines) that copy covers, first and last; a
// copy that runs into the next file is taken to the end of its first one.
// nullopt when the file no longer holds those lines.
std::optional<std::pair<int, int>> CopyRows(const ListingFile& file, const ClonePlace& copy);

// The lines of copy as file holds them.
std::vector<std::string_view> CopyLines(const ListingFile& file, const ClonePlace& copy);

struct ShownCopy {
    ListingFile file;
    ClonePlace copy;
    int firstRow = 0;
    int lastRow = -1;
};

// Loads the file of copy into pane and colours the copy's lines, scrolled to
// show it with a few lines above; selection gets the coloured stretch.
// nullopt (and the stretch empty) when the file cannot be shown; a file that
// cannot be read raises LoadError. A stale copy (its file changed since a
// result was written) is shown where it was but not coloured: its lines may
// no longer be the copy's.
std::optional<ShownCopy> ShowCopy(ListingView& pane, const FolderAnalysis& analysis,
                                  const ClonePlace& copy, bool stale, PaneSelection& selection);

// Colours the tokens in which the two shown copies differ, in both panes.
// Files without a lexer get nothing.
void ColourChangedTokens(ListingView& firstPane, const ShownCopy& first, ListingView& secondPane,
                         const ShownCopy& second, const FolderAnalysis& analysis);

}  // namespace twinscope
