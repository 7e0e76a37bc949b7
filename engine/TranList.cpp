// The translated list: one entry per listing line that keeps any text after
// translation, made of the line's number field, one blank and the text.

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Text.h"
#include "engine/internal/Normalise.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

// The number field of listing line 0 as the listing's own width: its first
// textColumn - 1 bytes, stripped (counted in Pos, so no column overflows).
std::string_view HeadOf(std::string_view head, int textColumn) {
    return StripView(CopyView(head, 1, static_cast<Pos>(textColumn) - 1));
}

// The head width of a listing whose first row is head.
int HeadWidth(std::string_view head, int textColumn) {
    const std::string_view field = HeadOf(head, textColumn);
    if (StrToIntDef(field, -1) > 0)
        return static_cast<int>(field.size());
    // A head of two words (a sequence number before older numbers) gives
    // the width of its first word; without a blank there is no number.
    return std::max(static_cast<int>(Find(" ", field)) - 1, 0);
}

}  // namespace

void DupDetector::FinishTranList(int textColumn, int lineNoWidth) {
    TextColumn = textColumn;
    LineNoWidth = lineNoWidth;
    TextStart = lineNoWidth + 2;
    LineCount = TranList.Count();
    if (LineCount > 0)
        BuildLineClasses();
}

int DupDetector::HeadLineNoWidth(const StringList& listing, int textColumn) {
    return listing.Empty() ? 0 : HeadWidth(listing.Get(0), textColumn);
}

int DupDetector::HeadLineNoWidth(std::string_view headRow, int textColumn) {
    return HeadWidth(headRow, textColumn);
}

int DupDetector::HeadFieldWidth(std::string_view headRow, int textColumn) {
    return static_cast<int>(HeadOf(headRow, textColumn).size());
}

void DupDetector::BuildTranList(int textColumn, const StringList& listing) {
    TranslateListing(textColumn, listing);
    // Nothing translated: HasLines() stays false and the caller reports an
    // empty result; the program goes on running.
    if (LineCount == 0)
        return;
    BuildLineClasses();
}

void DupDetector::TranslateListing(int textColumn, const StringList& listing, int firstRow,
                                   int endRow) {
    TextColumn = textColumn;
    if (endRow < 0)
        endRow = listing.Count();
    if (firstRow >= endRow)
        return;
    const int headWidth = HeadWidth(listing.Get(firstRow), textColumn);
    if (headWidth < 1)
        return;
    LineNoWidth = headWidth;
    TextStart = LineNoWidth + 2;

    const int width = LineNoWidth;
    if (NaturalMode) {
        TranslateNatural(listing, firstRow, endRow);
    } else {
        TranslateCode(listing, firstRow, endRow);
    }
    LineCount = TranList.Count();
    // Code mode widened LineNoWidth to the whole head for its pass; the line
    // number is only the first word, whatever happens next.
    LineNoWidth = width;
}

namespace {

// Lines [begin, end) of the listing in code mode, from the comment state
// openBlock on (updated to the state after the last line), appended to out.
// The text and the entry go through buffers that keep their capacity from
// line to line, so a line costs no allocation of its own.
void TranslateCodeLines(const DupDetector& d, const StringList& listing, int fieldWidth, int begin,
                        int end, int& openBlock, StringList& out) {
    const auto lines = listing.Entries();
    bool consumed = false;
    std::string text;
    std::string entry;
    for (int i = begin; i < end; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)].text;
        std::string_view stripped = CopyFromView(line, d.TextColumn);
        if (!d.NothingToStrip(stripped, openBlock)) {
            text.assign(stripped);
            d.StripComments(text, openBlock, consumed);
            stripped = text;
        }
        if (IsBlankText(stripped))
            continue;
        entry.assign(CopyView(line, 1, fieldWidth));
        entry += ' ';
        AppendCompactBlanks(entry, stripped);
        out.Append(entry);
    }
}

// Pieces of a listing translated on several threads.
constexpr int kPieceLines = 1 << 14;

struct Piece {
    StringList entries;
    int openAtEnd = -1;
    std::exception_ptr error;  // raised after the entries before it
};

}  // namespace

void DupDetector::TranslateCode(const StringList& listing, int first, int end) {
    const int fieldWidth = static_cast<int>(HeadOf(listing.Get(first), TextColumn).size());
    LineNoWidth = fieldWidth;
    const int n = end - first;
    TranList.Reserve(TranList.Count() + n);
    const int pieces = (n + kPieceLines - 1) / kPieceLines;
    const int jobs = Jobs;
    if (jobs <= 1 || pieces < 2) {
        int openBlock = -1;
        TranslateCodeLines(*this, listing, fieldWidth, first, end, openBlock, TranList);
        return;
    }
    // Every piece is translated as if it began outside a block comment; one
    // that turns out to begin inside one is done again, in order, from the
    // state the piece before it ended in. So the list is the one a single
    // pass makes, however the work was spread.
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    auto range = [first, end](int k) {
        return std::pair{first + k * kPieceLines, std::min(end, first + (k + 1) * kPieceLines)};
    };
    ParallelFor(pieces, jobs, [&](int k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        const auto [from, to] = range(k);
        try {
            TranslateCodeLines(*this, listing, fieldWidth, from, to, p.openAtEnd, p.entries);
        } catch (...) {
            p.error = std::current_exception();
        }
    });
    int openBlock = -1;
    for (int k = 0; k < pieces; ++k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        if (openBlock == -1) {
            TranList.AppendAll(std::move(p.entries));
            if (p.error)
                std::rethrow_exception(p.error);
            openBlock = p.openAtEnd;
        } else {
            const auto [from, to] = range(k);
            TranslateCodeLines(*this, listing, fieldWidth, from, to, openBlock, TranList);
        }
        p = Piece{};
    }
}

void DupDetector::TranslateNatural(const StringList& listing, int first, int end) {
    TranList.Reserve(TranList.Count() + end - first);
    const auto lines = listing.Entries();
    for (auto it = lines.begin() + first; it != lines.begin() + end; ++it) {
        const StringList::Entry line = *it;
        const std::string_view raw = CopyFromView(line.text, TextColumn);
        const std::string_view text = StripView(raw);
        if (text.empty())
            continue;
        // Only an asterisk exactly at the text column makes a comment line.
        if (raw.front() == '*')
            continue;
        if (text.substr(0, 2) == "/*")
            continue;
        std::string cleaned = CleanNaturalLine(text);
        if (cleaned.empty())
            continue;
        std::string entry(CopyView(line.text, 1, LineNoWidth));
        entry += ' ';
        entry += CompactBlanks(MaskReferences(cleaned));
        TranList.Append(entry);
    }
}

}  // namespace twinscope
