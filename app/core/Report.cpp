/*
 * Turns match lines into report text that names the file or files behind each match. In the
 * single-file form the name is appended to the whole match line. In the multi-file form the line
 * is parsed, and each of its two line numbers is looked up first as a listing row and then as the
 * file holding that row. Output goes in pieces to a sink; the string form just collects them.
 */
#include "app/core/Report.h"

#include <optional>

#include "app/core/ListingRows.h"
#include "engine/Text.h"

namespace twinscope {

MatchLineParts ParseMatchLine(std::string_view line) {
    MatchLineParts parts;
    const Pos s = Find("starting at", line);
    // Positions are 1-based. In "Matched 12 executable lines starting at 5 and 40", s is 29 and
    // rest, from position 41, is "5 and 40"; a is then 2, which gives "5" and, from position 7,
    // "40".
    const std::string_view rest = CopyFromView(line, s + 12);
    const Pos a = Find(" and", rest);
    if (a > 0) {
        parts.first = std::string(CopyView(rest, 1, a - 1));
        parts.second = std::string(CopyFromView(rest, a + 5));
    } else {
        parts.first = std::string(rest);
    }
    // Position 9 follows "Matched ", and the count stops before the blank ahead of s: 19
    // characters in the example.
    parts.runPart = std::string(CopyView(line, 9, s - 2 - 9 + 1));
    const std::string_view n = CopyView(parts.runPart, 1, Find(" ", parts.runPart) - 1);
    parts.length = StrToIntDef(n, 0);
    return parts;
}

namespace {

// A lookup that fails gives an empty name, and the report line is still written.
std::string_view FileOfLineNumber(const ReportInput& input, const ListingRowIndex& rows,
                                  const FileRowIndex& files, std::string_view field) {
    if (input.fileList == nullptr || input.listing == nullptr)
        return {};
    const auto value = LineNumberValue(field);
    if (!value)
        return {};
    const auto row = rows.RowOf(*value);
    if (!row)
        return {};
    return files.FileOf(*row);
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
    if (input.matchLines == nullptr)
        return;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string text;
    auto lineDone = [&] {
        text += "\r\n";
        if (text.size() >= kPiece) {
            // The sink must use or copy the bytes before it returns, because the buffer is then
            // cleared and refilled.
            put(text);
            text.clear();
        }
    };
    if (!input.multiFile) {
        const std::string name = SingleFileNameOf(input);
        for (const auto& line : *input.matchLines) {
            text += line;
            text += " of ";
            text += name;
            lineDone();
        }
    } else {
        // A named list keeps both arms of the conditional below lvalues. With a temporary there,
        // the file list would be copied and the index would point into the destroyed copy.
        static const StringList kNone;
        const FileRowIndex files(input.fileList != nullptr ? *input.fileList : kNone);
        const ListingRowIndex rows(input.listing != nullptr ? *input.listing : kNone);
        for (const auto& line : *input.matchLines) {
            const MatchLineParts parts = ParseMatchLine(line);
            text += parts.runPart;
            text += " from ";
            text += FileOfLineNumber(input, rows, files, parts.first);
            text += " and ";
            text += FileOfLineNumber(input, rows, files, parts.second);
            lineDone();
        }
    }
    if (!text.empty())
        put(text);
}

std::string ReportText(const ReportInput& input) {
    std::string text;
    WriteReportLines(input, [&](std::string_view bytes) { text += bytes; });
    return text;
}

}  // namespace twinscope
