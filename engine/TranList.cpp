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
std::string_view HeadOf(const StringList& listing, int textColumn) {
    return StripView(CopyView(listing.Get(0), 1, static_cast<Pos>(textColumn) - 1));
}

}  // namespace

int DupDetector::HeadLineNoWidth(const StringList& listing, int textColumn) {
    if (listing.Empty())
        return 0;
    const std::string_view head = HeadOf(listing, textColumn);
    if (StrToIntDef(head, -1) > 0)
        return static_cast<int>(head.size());
    // A head of two words (a sequence number before older numbers) gives
    // the width of its first word; without a blank there is no number.
    return std::max(static_cast<int>(Find(" ", head)) - 1, 0);
}

void DupDetector::BuildTranList(int textColumn, const StringList& listing) {
    TranslateListing(textColumn, listing);
    // Nothing translated: HasLines() stays false and the caller reports an
    // empty result; the program goes on running.
    if (LineCount == 0)
        return;
    BuildLineClasses();
}

void DupDetector::TranslateListing(int textColumn, const StringList& listing) {
    TextColumn = textColumn;
    const int headWidth = HeadLineNoWidth(listing, textColumn);
    if (headWidth < 1)
        return;
    LineNoWidth = headWidth;
    TextStart = LineNoWidth + 2;

    const int width = LineNoWidth;
    if (NaturalMode) {
        TranslateNatural(listing);
    } else {
        TranslateCode(listing);
    }
    LineCount = TranList.Count();
    // Code mode widened LineNoWidth to the whole head for its pass; the line
    // number is only the first word, whatever happens next.
    LineNoWidth = width;
}

namespace {

// Lines [begin, end) of the listing in code mode, from the comment state
// openBlock on (updated to the state after the last line); emit receives
// each entry. One string per kept line, its entry: the text goes through a
// buffer that keeps its capacity from line to line.
template <typename Emit>
void TranslateCodeLines(const DupDetector& d, const StringList& listing, int fieldWidth, int begin,
                        int end, int& openBlock, Emit emit) {
    const auto& lines = listing.Entries();
    bool consumed = false;
    std::string text;
    for (int i = begin; i < end; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)].text;
        text.assign(CopyFromView(line, d.TextColumn));
        d.StripComments(text, openBlock, consumed);
        if (IsBlankText(text))
            continue;
        const std::string_view field = CopyView(line, 1, fieldWidth);
        std::string entry;
        entry.reserve(field.size() + 1 + text.size());
        entry += field;
        entry += ' ';
        AppendCompactBlanks(entry, text);
        emit(std::move(entry));
    }
}

// Pieces of a listing translated on several threads.
constexpr int kPieceLines = 1 << 14;

struct Piece {
    std::vector<std::string> entries;
    int openAtEnd = -1;
    std::exception_ptr error;  // raised after the entries before it
};

}  // namespace

void DupDetector::TranslateCode(const StringList& listing) {
    const int fieldWidth = static_cast<int>(HeadOf(listing, TextColumn).size());
    LineNoWidth = fieldWidth;
    const int n = listing.Count();
    TranList.Reserve(n);
    auto append = [this](std::string&& entry) { TranList.Append(std::move(entry)); };
    const int pieces = (n + kPieceLines - 1) / kPieceLines;
    const int jobs = EngineJobs();
    if (jobs <= 1 || pieces < 2) {
        int openBlock = -1;
        TranslateCodeLines(*this, listing, fieldWidth, 0, n, openBlock, append);
        return;
    }
    // The rule index is built here, once, so that the pieces only read it.
    PrepareStripping();
    // Every piece is translated as if it began outside a block comment; one
    // that turns out to begin inside one is done again, in order, from the
    // state the piece before it ended in. So the list is the one a single
    // pass makes, however the work was spread.
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    auto range = [n](int k) {
        return std::pair{k * kPieceLines, std::min(n, (k + 1) * kPieceLines)};
    };
    ParallelFor(pieces, jobs, [&](int k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        const auto [begin, end] = range(k);
        try {
            TranslateCodeLines(
                *this, listing, fieldWidth, begin, end, p.openAtEnd,
                [&p](std::string&& entry) { p.entries.push_back(std::move(entry)); });
        } catch (...) {
            p.error = std::current_exception();
        }
    });
    int openBlock = -1;
    for (int k = 0; k < pieces; ++k) {
        Piece& p = parts[static_cast<std::size_t>(k)];
        if (openBlock == -1) {
            for (std::string& entry : p.entries)
                TranList.Append(std::move(entry));
            if (p.error)
                std::rethrow_exception(p.error);
            openBlock = p.openAtEnd;
        } else {
            const auto [begin, end] = range(k);
            TranslateCodeLines(*this, listing, fieldWidth, begin, end, openBlock, append);
        }
        p = Piece{};
    }
}

void DupDetector::TranslateNatural(const StringList& listing) {
    TranList.Reserve(listing.Count());
    for (const auto& line : listing.Entries()) {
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
        std::string entry = Copy(line.text, 1, LineNoWidth);
        entry += ' ';
        entry += CompactBlanks(MaskReferences(cleaned));
        TranList.Append(std::move(entry));
    }
}

}  // namespace twinscope
