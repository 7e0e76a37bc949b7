#include "core/StaleCopies.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/Analysis.h"
#include "core/RuleChoice.h"
#include "core/ShapeMatching.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

// A file's translated lines as the run compared them, by physical line.
struct TranslatedFile {
    bool readable = false;
    int lastLine = 0;                                // the last non-blank physical line
    std::vector<std::pair<int, std::string>> lines;  // physical line, compared text
};

// The file translated alone as a folder run translates each of its files:
// joined with its header line, its own language's rules.
TranslatedFile Translate(const std::string& path, bool shape) {
    TranslatedFile out;
    AnalysisRequest request = ClassesRequest({path});
    request.cloneClasses = false;  // the translated lines are all it reads
    request.shape = shape;
    const AnalysisResult r = Analyse(request);
    if (r.stop.reason != StopReason::None && r.stop.reason != StopReason::NoExecutableLines)
        return out;
    out.readable = true;
    for (const RowOrigin& row : r.rows)
        out.lastLine = std::max(out.lastLine, row.fileLine);
    if (!r.detector || !r.detector->HasLines())
        return out;
    const std::vector<int> tranRows = TranListRows(*r.detector, r.listing);
    LineShapes shapes;
    if (shape)
        shapes = BuildLineShapes(*r.detector, tranRows, r.rows, r.files, true, 1, &r.lexed);
    const DupDetector& d = shapes.detector ? *shapes.detector : *r.detector;
    for (int k = 0; k < d.LineCount; ++k) {
        const int row = tranRows[static_cast<std::size_t>(k)];
        if (row < 0 || static_cast<std::size_t>(row) >= r.rows.size())
            continue;
        const int line = r.rows[static_cast<std::size_t>(row)].fileLine;
        if (line > 0)  // not the header
            out.lines.emplace_back(line, std::string(CopyFromView(d.TranList.Get(k), d.TextStart)));
    }
    return out;
}

// The copy's lines still give the class's fingerprint.
bool StillThere(const TranslatedFile& file, const CloneClassPlaces& clones,
                const ClonePlace& copy) {
    const auto first = std::lower_bound(file.lines.begin(), file.lines.end(), copy.firstLine,
                                        [](const auto& line, int n) { return line.first < n; });
    // A gapped copy's lines between its pieces are no part of it.
    const auto inGap = [&](int line) {
        return std::any_of(copy.gaps.begin(), copy.gaps.end(), [&](const CopyPlace& gap) {
            return gap.file == copy.file && line >= gap.firstLine && line <= gap.lastLine;
        });
    };
    std::vector<std::string_view> texts;
    for (auto it = first; it != file.lines.end() && it->first <= copy.lastLine; ++it) {
        if (!clones.gapped || !inGap(it->first))
            texts.push_back(it->second);
    }
    if (static_cast<int>(texts.size()) != clones.length)
        return false;
    if (!clones.gapped)
        return LinesFingerprint(texts) == clones.fingerprint;
    std::vector<std::uint64_t> pieces;
    std::size_t at = 0;
    for (const int length : clones.pieceLengths) {
        const auto from = texts.begin() + static_cast<std::ptrdiff_t>(at);
        pieces.push_back(LinesFingerprint({from, from + length}));
        at += static_cast<std::size_t>(length);
    }
    return GappedFingerprint(pieces) == clones.fingerprint;
}

}  // namespace

std::vector<std::vector<bool>> StaleCopies(const ResultClasses& result,
                                           const std::vector<std::string>& paths,
                                           const std::function<void(int done, int total)>& step,
                                           const std::function<bool()>& cancelled) {
    std::vector<std::vector<bool>> stale(result.classes.size());
    // The copies that begin in each file, so that each file is translated
    // once and let go before the next.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> byFile(paths.size());
    for (std::size_t k = 0; k < result.classes.size(); ++k) {
        const auto& copies = result.classes[k].copies;
        stale[k].assign(copies.size(), true);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const int file = copies[i].file;
            if (file >= 0 && static_cast<std::size_t>(file) < paths.size())
                byFile[static_cast<std::size_t>(file)].emplace_back(k, i);
        }
    }
    // The files by path: "a.c" and "./a.c" of one result are one file.
    std::map<std::string_view, std::vector<std::size_t>> byPath;
    for (std::size_t f = 0; f < paths.size(); ++f)
        byPath[paths[f]].push_back(f);

    std::vector<std::optional<int>> lastLines(paths.size());  // of the files readable
    auto lastLineOf = [&](int file) -> std::optional<int> {
        if (file < 0 || static_cast<std::size_t>(file) >= paths.size())
            return std::nullopt;
        return lastLines[static_cast<std::size_t>(file)];
    };
    std::vector<std::pair<std::size_t, std::size_t>> acrossFiles;
    int done = 0;
    std::size_t checked = 0;
    for (const auto& [path, files] : byPath) {
        if (cancelled && cancelled())
            return stale;
        if (step)
            step(done++, static_cast<int>(byPath.size()));
        const TranslatedFile file = Translate(std::string(path), result.shape);
        for (const std::size_t f : files) {
            if (file.readable)
                lastLines[f] = file.lastLine;
            for (const auto& [k, i] : byFile[f]) {
                // Many long copies of one file take a while too.
                if (++checked % 1024 == 0 && cancelled && cancelled())
                    return stale;
                const CloneClassPlaces& clones = result.classes[k];
                const ClonePlace& copy = clones.copies[i];
                if (copy.lastFile != copy.file)
                    acrossFiles.emplace_back(k, i);
                else if (file.readable)
                    stale[k][i] = !StillThere(file, clones, copy);
            }
        }
    }
    for (const auto& [k, i] : acrossFiles) {
        const ClonePlace& copy = result.classes[k].copies[i];
        const auto first = lastLineOf(copy.file);
        const auto last = lastLineOf(copy.lastFile);
        stale[k][i] = !first || !last || *first < copy.firstLine || *last < copy.lastLine;
    }
    if (step)
        step(done, done);
    return stale;
}

}  // namespace twinscope
