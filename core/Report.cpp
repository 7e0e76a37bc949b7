/*
 * Turns the detector's matched pairs into the text of the duplicate report and hands it to a byte
 * sink. ReportText is WriteReportLines with a sink that appends to a string. Behind both,
 * WritePairsReport picks the single-file or multi-file form and cuts the pair list into pieces,
 * whose callbacks append to the text they are given while reading names, run texts and a locator
 * prepared beforehand. ParseMatchLine works the other way round, cutting a finished line into its
 * parts.
 */
#include "core/Report.h"

#include <algorithm>
#include <optional>

#include "core/ListingRows.h"
#include "core/OrderedPieces.h"
#include "core/PlaceLocator.h"
#include "engine/Text.h"

namespace twinscope {

// Positions count from 1 and 0 means not found. In "Matched 5 executable lines starting at 10 and
// 20", s is 28, so rest begins at 40 with "10 and 20"; there a is 3, which gives "10" and, from
// position 8, "20".
MatchLineParts ParseMatchLine(std::string_view line) {
    MatchLineParts parts;
    const Pos s = Find("starting at", line);
    const std::string_view rest = CopyFromView(line, s + 12);
    const Pos a = Find(" and", rest);
    if (a > 0) {
        parts.first = std::string(CopyView(rest, 1, a - 1));
        parts.second = std::string(CopyFromView(rest, a + 5));
    } else {
        parts.first = std::string(rest);
    }
    // N starts at 9, after "Matched ", and the run part ends before the space ahead of s: with s =
    // 28 that is 18 characters, "5 executable lines".
    parts.runPart = std::string(CopyView(line, 9, s - 2 - 9 + 1));
    const std::string_view n = CopyView(parts.runPart, 1, Find(" ", parts.runPart) - 1);
    parts.length = StrToIntDef(n, 0);
    return parts;
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The multi-file form of a report line.
void AppendMultiFileLine(std::string& text, std::string_view runPart, std::string_view firstFile,
                         std::string_view secondFile) {
    text += runPart;
    text += " from ";
    text += firstFile;
    text += " and ";
    text += secondFile;
    text += kLineEnd;
}

// The single-file form of a report line.
void AppendSingleFileLine(std::string& text, std::string_view matchLine, std::string_view name) {
    text += matchLine;
    text += " of ";
    text += name;
    text += kLineEnd;
}

// The empty list is static because a reference to it is returned.
const StringList& OrNone(const StringList* list) {
    static const StringList kNone;
    return list != nullptr ? *list : kNone;
}

// The lines of pairs, formatted in pieces on the detector's threads: the
// fields come from the detector's lines and the rows from the TranList
// entries, with nothing to parse back.
void WritePairsReport(const ReportInput& input, const ByteSink& put) {
    const std::vector<MatchPair>& pairs = *input.matchPairs;
    if (pairs.empty())
        return;
    const DupDetector& detector = *input.detector;
    std::optional<MatchLineWriter> madeWriter;
    if (input.writer == nullptr)
        madeWriter.emplace(detector);
    const MatchLineWriter& writer = input.writer != nullptr ? *input.writer : *madeWriter;
    const ListPieces<MatchPair> pieces(pairs, 1024);  // about 100 KB of report each
    if (!input.multiFile) {
        const std::string name = SingleFileNameOf(input);
        WritePiecesInOrder(
            pieces.Count(), detector.Jobs,
            [&](int piece, std::string& text) {
                // Local to the piece, so that pieces formatted at the same time share no buffer;
                // cleared and reused from pair to pair.
                std::string line;
                for (const MatchPair& pair : pieces.Of(piece)) {
                    line.clear();
                    writer.Append(line, pair);
                    AppendSingleFileLine(text, line, name);
                }
            },
            put);
        return;
    }
    const StringList& listing = OrNone(input.listing);
    const PlaceLocator locator(&listing, input.rows, &detector, input.tranRows);
    // "N executable lines" once per length.
    int longest = 0;
    for (const MatchPair& pair : pairs)
        longest = std::max(longest, pair.length);
    // One slot more than the longest length, so that a length is its own index: longest 7 gives
    // slots 0 to 7.
    std::vector<std::string> runParts(static_cast<std::size_t>(longest) + 1);
    for (int length = 0; length <= longest; ++length)
        runParts[static_cast<std::size_t>(length)] = MatchRunText(length);
    // A negative length gets an empty text instead of an index outside runParts. The views point
    // into runParts, which must stay unchanged while pieces are formatted.
    auto runPart = [&](int length) -> std::string_view {
        return length >= 0 ? std::string_view(runParts[static_cast<std::size_t>(length)])
                           : std::string_view();
    };
    // The file of the row that carries the number a copy's field names.
    auto fileOf = [&](int entry) -> std::string_view {
        if (input.fileList == nullptr || input.listing == nullptr)
            return {};
        // A field that holds no number, or a number found in no row, leads to file index -1.
        const auto value = LineNumberValue(writer.Field(entry));
        const auto row = value ? locator.RowOf(*value, entry) : std::nullopt;
        return FileListName(input.fileList, row ? locator.FileOfRow(*row) : -1);
    };
    WritePiecesInOrder(
        pieces.Count(), detector.Jobs,
        [&](int piece, std::string& text) {
            for (const MatchPair& pair : pieces.Of(piece)) {
                AppendMultiFileLine(text, runPart(pair.length), fileOf(pair.first),
                                    fileOf(pair.second));
            }
        },
        put);
}

}  // namespace

// Takes the first entry whose tag is not kNoHeaderRow, so entries of files that contributed
// nothing are stepped over.
std::string SingleFileNameOf(const ReportInput& input) {
    if (input.multiFileRun && !input.multiFile && input.fileList != nullptr) {
        for (const auto& entry : input.fileList->Entries()) {
            if (entry.tag != kNoHeaderRow)
                return std::string(entry.text);
        }
    }
    return input.fileName;
}

// Without pairs or detector put is not called at all.
void WriteReportLines(const ReportInput& input, const ByteSink& put) {
    if (input.matchPairs != nullptr && input.detector != nullptr)
        WritePairsReport(input, put);
}

std::string ReportText(const ReportInput& input) {
    std::string text;
    WriteReportLines(input, [&](std::string_view bytes) { text += bytes; });
    return text;
}

}  // namespace twinscope
