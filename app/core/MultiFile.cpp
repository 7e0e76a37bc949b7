/*
 * Joins files into one listing while recording where each row came from, so that a range of rows
 * can be turned back into files and physical lines. The row records grow in step with the listing:
 * one for a file's header, then one per kept line. The span lookup depends on that one-to-one
 * match.
 */
#include "MultiFile.h"

#include "ListingFile.h"
#include "Text.h"

namespace twinscope {

int AppendNonBlankLines(std::string_view bytes, StringList& lines, std::vector<int>& fileLines) {
    // Text ends at the first NUL byte; whatever follows is neither kept nor counted.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    int kept = 0;
    int physical = 0;
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    const char* data = bytes.data();
    while (start < n) {
        std::size_t end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        // Blank lines count here too: "a\r\n\r\nb" keeps two lines, numbered 1 and 3.
        ++physical;
        const std::string_view line(data + start, end - start);
        if (!IsBlankText(line)) {
            lines.Append(std::string(line));
            fileLines.push_back(physical);
            ++kept;
        }
        // CR LF is one break; without this step the LF would count as an extra blank line.
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return kept;
}

std::optional<FileSpan> FileSpanOfRows(const std::vector<RowOrigin>& rows, int firstRow,
                                       int lastRow) {
    if (firstRow < 0 || lastRow < firstRow || static_cast<std::size_t>(lastRow) >= rows.size())
        return std::nullopt;
    auto isHeader = [&rows](int row) { return rows[static_cast<std::size_t>(row)].fileLine == 0; };
    if (isHeader(firstRow) && firstRow < lastRow)
        ++firstRow;
    if (isHeader(lastRow) && lastRow > firstRow)
        --lastRow;
    const RowOrigin& first = rows[static_cast<std::size_t>(firstRow)];
    const RowOrigin& last = rows[static_cast<std::size_t>(lastRow)];
    return FileSpan{first.file, first.fileLine, last.file, last.fileLine};
}

JoinedListing JoinFiles(const std::vector<std::string>& names, bool multiFileBefore,
                        const JoinProgress& progress) {
    JoinedListing joined;
    joined.multiFile = multiFileBefore;
    const int count = static_cast<int>(names.size());
    for (const auto& name : names)
        joined.fileList.Append(name, kNoHeaderRow);

    std::vector<int> fileLines;
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(i, count);
        RequireRegularFile(names[static_cast<std::size_t>(i)]);
        const std::string bytes = ReadFileBytes(names[static_cast<std::size_t>(i)]);
        const int headerRow = joined.lines.Count();
        // The header goes in first and is taken out again when the file turns
        // out to have no lines; appending in place avoids a second copy of
        // every line through a temporary list.
        joined.lines.Append("0 " + names[static_cast<std::size_t>(i)]);
        fileLines.clear();
        if (AppendNonBlankLines(bytes, joined.lines, fileLines) == 0) {
            // The header is the last entry at this point, so deleting it shifts no other row.
            joined.lines.Delete(headerRow);
            continue;
        }
        joined.fileList.PutTag(i, headerRow);
        // A header past row 0 means an earlier file already contributed lines.
        if (!joined.multiFile)
            joined.multiFile = headerRow > 0;
        joined.rows.push_back({i, 0});
        for (int line : fileLines)
            joined.rows.push_back({i, line});
    }
    return joined;
}

}  // namespace twinscope
