/*
 * Groups the spans by file, then reads each file that has any, cuts it into lines and copies the
 * wanted ones out. Each result lands at the index of its span, so the caller's order holds
 * although the work goes file by file. A span with a bad index or range keeps its empty excerpt.
 */
#include "cli/SourceExcerpts.h"

#include <algorithm>
#include <string_view>

#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"

namespace twinscope::cli {

std::vector<Excerpt> ReadExcerpts(const std::vector<std::string>& files,
                                  const std::vector<LineSpan>& spans, std::size_t maxBytes) {
    std::vector<Excerpt> excerpts(spans.size());
    // The spans of each file, so that a file is read once, and only while
    // its spans are taken out.
    std::vector<std::vector<std::size_t>> byFile(files.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const LineSpan& s = spans[k];
        if (s.file >= 0 && static_cast<std::size_t>(s.file) < files.size() && s.begin >= 1 &&
            s.end >= s.begin) {
            byFile[static_cast<std::size_t>(s.file)].push_back(k);
        }
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (byFile[f].empty())
            continue;
        std::string bytes;
        try {
            bytes = ReadFileBytes(files[f], true);
        } catch (const Error&) {
            continue;  // gone or changed since: no code to show
        }
        // These views point into bytes, which must stay unchanged while they are used.
        std::vector<std::string_view> lines;
        ForEachLine(bytes, [&](std::string_view line) { lines.push_back(line); });
        for (const std::size_t k : byFile[f]) {
            const LineSpan& s = spans[k];
            Excerpt& e = excerpts[k];
            std::size_t size = 0;
            // A span that runs past the end of the file is shortened to the lines there are.
            const auto last = std::min<std::size_t>(static_cast<std::size_t>(s.end), lines.size());
            for (auto line = static_cast<std::size_t>(s.begin); line <= last; ++line) {
                const std::string_view text = lines[line - 1];
                // With maxBytes 10 and lines of 4 bytes, two fit (4 + 1 + 4 = 9) and the third
                // sets cut.
                if (!e.lines.empty() && size + text.size() > maxBytes) {
                    e.cut = true;
                    break;
                }
                size += text.size() + 1;
                e.lines.emplace_back(text.substr(0, maxBytes));
            }
        }
    }
    return excerpts;
}

}  // namespace twinscope::cli
