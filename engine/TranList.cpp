// The translated list: one entry per listing line that keeps any text after
// translation, made of the line's number field, one blank and the text.

#include "DupDetector.h"
#include "Normalise.h"
#include "Text.h"

namespace twinscope {

namespace {

// The number field of listing line 0 as the listing's own width: its first
// textColumn - 1 bytes, stripped (counted in Pos, so no column overflows).
std::string_view HeadOf(const StringList& listing, int textColumn) {
    return StripView(CopyView(listing.Get(0), 1, static_cast<Pos>(textColumn) - 1));
}

}  // namespace

void DupDetector::BuildTranList(int textColumn, const StringList& listing) {
    TextColumn = textColumn;
    if (listing.Empty())
        return;

    const std::string_view head = HeadOf(listing, textColumn);
    if (StrToIntDef(head, -1) > 0) {
        LineNoWidth = static_cast<int>(head.size());
    } else {
        // A head of two words (a sequence number before older numbers) gives
        // the width of its first word; without a blank there is no number.
        LineNoWidth = static_cast<int>(Find(" ", head)) - 1;
        if (LineNoWidth < 1)
            return;
    }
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
    // Nothing translated: HasLines() stays false and the caller reports an
    // empty result; the program goes on running.
    if (LineCount == 0)
        return;
    BuildLineClasses();
}

void DupDetector::TranslateCode(const StringList& listing) {
    int openBlock = -1;
    bool consumed = false;
    const int fieldWidth = static_cast<int>(HeadOf(listing, TextColumn).size());
    LineNoWidth = fieldWidth;
    TranList.Reserve(listing.Count());
    // One string per kept line, its entry: the text goes through a buffer
    // that keeps its capacity from line to line.
    std::string text;
    for (const auto& line : listing.Entries()) {
        text.assign(CopyFromView(line.text, TextColumn));
        StripComments(text, openBlock, consumed);
        if (IsBlankText(text))
            continue;
        const std::string_view field = CopyView(line.text, 1, fieldWidth);
        std::string entry;
        entry.reserve(field.size() + 1 + text.size());
        entry += field;
        entry += ' ';
        AppendCompactBlanks(entry, text);
        TranList.Append(std::move(entry));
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
