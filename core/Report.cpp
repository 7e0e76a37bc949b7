#include "core/Report.h"

#include <algorithm>
#include <optional>

#include "core/Clones.h"
#include "core/ListingRows.h"
#include "core/OrderedPieces.h"
#include "engine/Text.h"

namespace twinscope {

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
    parts.runPart = std::string(CopyView(line, 9, s - 2 - 9 + 1));
    const std::string_view n = CopyView(parts.runPart, 1, Find(" ", parts.runPart) - 1);
    parts.length = StrToIntDef(n, 0);
    return parts;
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The file that a copy's line-number field names: the file of the listing
// row carrying that number, which rowOf(number) finds.
template <typename RowOf>
std::string_view FileOfLineNumber(const ReportInput& input, const FileRowIndex& files,
                                  std::string_view field, const RowOf& rowOf) {
    if (input.fileList == nullptr || input.listing == nullptr)
        return {};
    const auto value = LineNumberValue(field);
    if (!value)
        return {};
    const auto row = rowOf(*value);
    if (!row)
        return {};
    return files.FileOf(*row);
}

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

const StringList& OrNone(const StringList* list) {
    static const StringList kNone;
    return list != nullptr ? *list : kNone;
}

void WriteLinesReport(const ReportInput& input, const ByteSink& put) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string text;
    auto lineDone = [&] {
        if (text.size() >= kPiece) {
            put(text);
            text.clear();
        }
    };
    if (!input.multiFile) {
        const std::string name = SingleFileNameOf(input);
        for (const auto& line : *input.matchLines) {
            AppendSingleFileLine(text, line, name);
            lineDone();
        }
    } else {
        const FileRowIndex files(OrNone(input.fileList));
        const ListingRowIndex rows(OrNone(input.listing));
        auto rowOf = [&](long long value) { return rows.RowOf(value); };
        for (const auto& line : *input.matchLines) {
            const MatchLineParts parts = ParseMatchLine(line);
            AppendMultiFileLine(text, parts.runPart,
                                FileOfLineNumber(input, files, parts.first, rowOf),
                                FileOfLineNumber(input, files, parts.second, rowOf));
            lineDone();
        }
    }
    if (!text.empty())
        put(text);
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
    std::vector<int> madeRows;
    if (input.tranRows == nullptr)
        madeRows = TranListRows(detector, listing);
    const EntryRowIndex rows(listing, input.tranRows != nullptr ? *input.tranRows : madeRows);
    const FileRowIndex files(OrNone(input.fileList));
    // "N executable lines" once per length.
    int longest = 0;
    for (const MatchPair& pair : pairs)
        longest = std::max(longest, pair.length);
    std::vector<std::string> runParts(static_cast<std::size_t>(longest) + 1);
    for (int length = 0; length <= longest; ++length)
        runParts[static_cast<std::size_t>(length)] = MatchRunText(length);
    auto runPart = [&](int length) -> std::string_view {
        return length >= 0 ? std::string_view(runParts[static_cast<std::size_t>(length)])
                           : std::string_view();
    };
    auto fileOf = [&](int entry) {
        return FileOfLineNumber(input, files, writer.Field(entry),
                                [&](long long value) { return rows.RowOf(value, entry); });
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

std::string SingleFileNameOf(const ReportInput& input) {
    if (input.multiFileRun && !input.multiFile && input.fileList != nullptr) {
        for (const auto& entry : input.fileList->Entries()) {
            if (entry.tag != kNoHeaderRow)
                return std::string(entry.text);
        }
    }
    return input.fileName;
}

void WriteReportLines(const ReportInput& input, const ByteSink& put) {
    if (input.matchLines != nullptr) {
        WriteLinesReport(input, put);
    } else if (input.matchPairs != nullptr && input.detector != nullptr) {
        WritePairsReport(input, put);
    }
}

std::string ReportText(const ReportInput& input) {
    std::string text;
    WriteReportLines(input, [&](std::string_view bytes) { text += bytes; });
    return text;
}

}  // namespace twinscope
