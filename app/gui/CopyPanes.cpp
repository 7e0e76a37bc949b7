/*
 * Puts a clone class's copy on view in a listing pane and marks it. ShowCopy loads the file, turns
 * the copy's file lines into rows through CopyRows, and hands back a ShownCopy that holds the
 * listing and those rows. ColourChangedTokens then takes two such results, lexes their rows and
 * colours the tokens that differ, so it has to run after ShowCopy has filled both panes. Three
 * kinds of position meet here: lines of the file, rows (non-blank lines, from 0) and character
 * offsets in the pane.
 */
#include "app/gui/CopyPanes.h"

#include <algorithm>
#include <climits>

#include "app/gui/CopyTokens.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingText.h"
#include "app/gui/ListingView.h"
#include "app/gui/Unit1.h"

namespace twinscope {

namespace {

bool KnownFile(const FolderAnalysis& analysis, int file) {
    return file >= 0 && static_cast<std::size_t>(file) < analysis.files.size();
}

// The exact language is preferred; a name that gives only a family still gets a syntax, without a
// language. nullopt leaves the tokens of both panes uncoloured.
std::optional<ShapeSyntax> SyntaxOf(const FolderAnalysis& analysis, int file) {
    if (!KnownFile(analysis, file)) {
        return std::nullopt;
    }
    const std::string& name = analysis.files[static_cast<std::size_t>(file)];
    if (const std::optional<ShapeLanguage> language = ShapeLanguageForFile(name)) {
        return ShapeSyntax::Of(*language);
    }
    if (const std::optional<ShapeFamily> family = ShapeFamilyForFile(name)) {
        return ShapeSyntax{*family, std::nullopt};
    }
    return std::nullopt;
}

// Offset in pane of bytes [0, byte) of the row's line: the view decodes the
// listing as UTF-8, or one character per byte where that is what it shows.
std::optional<int> PaneOffset(const ListingView& pane, int row, std::string_view line,
                              std::size_t byte) {
    const std::optional<int> start = pane.RowStart(row);
    if (!start) {
        return std::nullopt;
    }
    const QString shown = pane.RowText(row);
    // Equal sizes mean one character per byte, so the byte offset is the column. Otherwise the
    // bytes before it are decoded and counted: in "é=1", 4 bytes shown as 3 characters, the sign
    // at byte 2 lies in column 1.
    const qsizetype column = shown.size() == static_cast<qsizetype>(line.size())
                                 ? static_cast<qsizetype>(byte)
                                 : QString::fromUtf8(line.substr(0, byte)).size();
    if (column > shown.size()) {
        return std::nullopt;  // beyond the part of a long row on view
    }
    return *start + static_cast<int>(column);
}

void ColourTokens(ListingView& pane, const ShownCopy& shown,
                  const std::vector<TokenPlace>& places) {
    for (const TokenPlace& place : places) {
        // Token lines count from the copy's first row, because RowLines handed the lexer the copy
        // alone.
        const int row = shown.firstRow + place.line;
        const std::string_view line = shown.file.lines.Get(row);
        const std::optional<int> begin = PaneOffset(pane, row, line, place.begin);
        const std::optional<int> end = PaneOffset(pane, row, line, place.end);
        if (begin && end) {
            pane.ColourRange(*begin, *end - *begin, kChangedTokenColour);
        }
    }
}

// The views point into file, which must outlive them.
std::vector<std::string_view> RowLines(const ListingFile& file, int first, int last) {
    std::vector<std::string_view> lines;
    for (int row = first; row <= last; ++row) {
        lines.push_back(file.lines.Get(row));
    }
    return lines;
}

// Colours rows first..last (both shown) as one stretch.
void ColourRows(ListingView& pane, int first, int last) {
    const std::optional<int> start = pane.RowStart(first);
    const std::optional<int> next = pane.RowStart(last + 1);
    if (first <= last && start && next) {
        // The next row's start less one leaves out the line break: rows starting at 10 and 15 give
        // a length of 4.
        pane.ColourRange(*start, std::max(*next - 1 - *start, 0), kCopyColour);
    }
}

// The shown copy's rows in colour; a gapped copy's lines between its pieces
// stay as they are, so that each piece is a stretch of its own.
void ColourPieces(ListingView& pane, const ShownCopy& shown) {
    const auto& rows = shown.file.rows;
    const auto byLine = [](const RowOrigin& origin, int line) { return origin.fileLine < line; };
    int from = shown.firstRow;
    for (const CopyPlace& gap : shown.copy.gaps) {
        if (gap.file != shown.copy.file) {
            continue;  // in a later file, which this pane does not show
        }
        const int gapFirst = static_cast<int>(
            std::lower_bound(rows.begin(), rows.end(), gap.firstLine, byLine) - rows.begin());
        // A gap that ends in a later file takes the rest of this one: from then lies past lastRow
        // and the final ColourRows does nothing.
        const int gapEnd = static_cast<int>(
            std::lower_bound(rows.begin(), rows.end(),
                             gap.lastFile == gap.file ? gap.lastLine + 1 : INT_MAX, byLine) -
            rows.begin());
        ColourRows(pane, from, std::min(gapFirst, shown.lastRow + 1) - 1);
        from = std::max(from, gapEnd);
    }
    ColourRows(pane, from, shown.lastRow);
}

}  // namespace

std::optional<std::pair<int, int>> CopyRows(const ListingFile& file, const ClonePlace& copy) {
    const auto byLine = [](const RowOrigin& origin, int line) { return origin.fileLine < line; };
    // The search needs rows sorted by file line. The first line must be found exactly, since
    // another line in its place means that the file has changed.
    const auto first = std::lower_bound(file.rows.begin(), file.rows.end(), copy.firstLine, byLine);
    if (first == file.rows.end() || first->fileLine != copy.firstLine) {
        return std::nullopt;
    }
    auto last = file.rows.end();
    if (copy.lastFile == copy.file) {
        last = std::lower_bound(first, file.rows.end(), copy.lastLine + 1, byLine);
    }
    return std::pair<int, int>(static_cast<int>(first - file.rows.begin()),
                               static_cast<int>(last - file.rows.begin()) - 1);
}

std::vector<std::string_view> CopyLines(const ListingFile& file, const ClonePlace& copy) {
    const auto rows = CopyRows(file, copy);
    return rows ? RowLines(file, rows->first, rows->second) : std::vector<std::string_view>();
}

std::optional<ShownCopy> ShowCopy(ListingView& pane, const FolderAnalysis& analysis,
                                  const ClonePlace& copy, bool stale, PaneSelection& selection) {
    selection = {};
    if (!KnownFile(analysis, copy.file)) {
        pane.clear();
        return std::nullopt;
    }
    // Read before the pane is touched, so a LoadError leaves the old listing in place.
    ShownCopy shown{ReadListingFile(analysis.files[static_cast<std::size_t>(copy.file)]), copy};
    pane.SetListing(ListingText::Of(shown.file.lines));
    const std::optional<std::pair<int, int>> rows = CopyRows(shown.file, copy);
    if (!rows) {
        return std::nullopt;  // the file changed since the run
    }
    shown.firstRow = rows->first;
    shown.lastRow = rows->second;
    const std::optional<int> start = pane.RowStart(shown.firstRow);
    const std::optional<int> next = pane.RowStart(shown.lastRow + 1);
    if (!start || !next) {
        return std::nullopt;
    }
    selection = {*start, std::max(*next - 1 - *start, 0)};
    if (!stale) {
        ColourPieces(pane, shown);
    }
    pane.PlaceCaret(selection.start);
    // The scroll is relative to the row now on top: for a copy at row 50 with row 10 on top it
    // asks for 36 rows, which leaves four above the copy.
    pane.ScrollRows(shown.firstRow - pane.FirstVisibleRow() - 4);
    return shown;
}

void ColourChangedTokens(ListingView& firstPane, const ShownCopy& first, ListingView& secondPane,
                         const ShownCopy& second, const FolderAnalysis& analysis) {
    const std::optional<ShapeSyntax> firstSyntax = SyntaxOf(analysis, first.copy.file);
    const std::optional<ShapeSyntax> secondSyntax = SyntaxOf(analysis, second.copy.file);
    // Copies from files of two families cannot be paired token by token.
    if (!firstSyntax || !secondSyntax || firstSyntax->family != secondSyntax->family) {
        return;
    }
    const DifferingTokens differing =
        TokensThatDiffer(RowLines(first.file, first.firstRow, first.lastRow), *firstSyntax,
                         RowLines(second.file, second.firstRow, second.lastRow), *secondSyntax);
    ColourTokens(firstPane, first, differing.first);
    ColourTokens(secondPane, second, differing.second);
}

}  // namespace twinscope
