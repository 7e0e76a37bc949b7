/*
 * Gives each line of a duplicate detector a token count and, on request, a shape, and tells which
 * names differ between copies. BuildLineShapes fills a second detector in step with the first, so
 * an entry index means the same line in both. DescribeRenamedCopies takes classes of copies by
 * entry index, goes back to the first detector's text and compares each copy with the first of its
 * class. Both find an entry's language family through its row and file.
 */
#include "ShapeMatching.h"

#include <optional>
#include <utility>

#include "Shape.h"
#include "Text.h"

namespace twinscope::cli {

namespace {

// Sets file even when that file has no family, since the caller needs it to notice a change of
// file. A negative row, or a run without rows, leaves it at -1.
std::optional<ShapeFamily> FamilyOfEntry(const std::vector<int>& tranRows,
                                         const std::vector<RowOrigin>& rows,
                                         const std::vector<std::string>& files, std::size_t k,
                                         int& file) {
    file = -1;
    const int row = tranRows[k];
    if (row < 0 || rows.empty())
        return std::nullopt;
    file = rows[static_cast<std::size_t>(row)].file;
    return ShapeFamilyForFile(files[static_cast<std::size_t>(file)]);
}

// A word is counted at its first character, and only the space parts words: "int  x;" gives 2,
// while a tab counts as part of a word.
int WordCount(std::string_view text) {
    int words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool blank = c == ' ';
        words += !blank && !inWord;
        inWord = !blank;
    }
    return words;
}

}  // namespace

LineShapes BuildLineShapes(const DupDetector& d, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files, bool shapes) {
    LineShapes out;
    const auto n = static_cast<std::size_t>(d.LineCount);
    out.tokens.assign(n, 0);
    if (shapes) {
        out.detector = std::make_unique<DupDetector>(2, false, nullptr, nullptr, nullptr);
        out.detector->TranList.Reserve(d.LineCount);
    }
    ShapeState state;
    LineShape shape;
    int lastFile = -2;
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& entry = d.TranList.Get(static_cast<int>(k));
        const std::string_view text = CopyFromView(entry, d.TextStart);
        int file = -1;
        const auto family = FamilyOfEntry(tranRows, rows, files, k, file);
        if (file != lastFile) {
            state = ShapeState();  // a file's lines carry state only among themselves
            lastFile = file;
        }
        // A header line names its file: it keeps its text, so that two
        // headers never match as one shape.
        const int row = tranRows[k];
        const bool header =
            row >= 0 && !rows.empty() && rows[static_cast<std::size_t>(row)].fileLine == 0;
        if (!family || header) {
            // Without a shape the words stand in for tokens. The unchanged entry still goes in, or
            // the later indexes of the two detectors would drift apart.
            out.tokens[k] = WordCount(text);
            if (shapes)
                out.detector->TranList.Append(entry);
            continue;
        }
        ShapeInto(text, *family, state, shape);
        out.tokens[k] = shape.tokens;
        if (shapes) {
            // TextStart counts from 1: at 9 the first 8 characters stay and the shape replaces the
            // rest.
            std::string shaped(entry, 0, static_cast<std::size_t>(d.TextStart - 1));
            shaped += shape.shape;
            out.detector->TranList.Append(std::move(shaped));
        }
    }
    if (shapes) {
        DupDetector& s = *out.detector;
        // The shaped entries kept their prefixes, so the columns are those of d. They must be set
        // before the classes are built.
        s.TextColumn = d.TextColumn;
        s.LineNoWidth = d.LineNoWidth;
        s.TextStart = d.TextStart;
        s.LineCount = s.TranList.Count();
        if (s.LineCount > 0)
            s.BuildLineClasses();
    }
    return out;
}

void DescribeRenamedCopies(const DupDetector& d, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files,
                           std::vector<CloneClassPlaces>& classes) {
    auto text = [&](int k) { return CopyFromView(d.TranList.Get(k), d.TextStart); };
    // The names of a copy's lines in order, lexed afresh from its first line.
    auto namesOf = [&](int first, int length) {
        std::vector<std::string> names;
        int file = -1;
        // The first entry's family serves for the whole copy, which is thus taken to lie in one
        // file. Without a family the list stays empty and no renaming is reported.
        const auto family =
            FamilyOfEntry(tranRows, rows, files, static_cast<std::size_t>(first), file);
        if (!family)
            return names;
        ShapeState state;
        LineShape shape;
        for (int k = first; k < first + length; ++k) {
            ShapeInto(text(k), *family, state, shape);
            names.insert(names.end(), shape.identifiers.begin(), shape.identifiers.end());
        }
        return names;
    };
    for (CloneClassPlaces& c : classes) {
        // Each class must hold at least one copy. The first is compared with itself too and so
        // comes out identical.
        const int first = c.copies.front().firstEntry;
        std::optional<std::vector<std::string>> firstNames;
        for (ClonePlace& copy : c.copies) {
            copy.identical = true;
            for (int i = 0; i < c.length && copy.identical; ++i)
                copy.identical = text(copy.firstEntry + i) == text(first + i);
            if (copy.identical)
                continue;
            if (!firstNames)
                firstNames = namesOf(first, c.length);
            const std::vector<std::string> names = namesOf(copy.firstEntry, c.length);
            std::vector<std::pair<std::string, std::string>> seen;
            // Names are paired by position up to the end of the shorter list. With a, b, a against
            // x, b, x only a and x are noted, once: b is unchanged and the second such pair is
            // already in seen.
            for (std::size_t i = 0; i < names.size() && i < firstNames->size(); ++i) {
                const std::pair<std::string, std::string> pair{(*firstNames)[i], names[i]};
                if (pair.first == pair.second ||
                    std::find(seen.begin(), seen.end(), pair) != seen.end())
                    continue;
                seen.push_back(pair);
                if (copy.renamings.size() < kMaxRenamings)
                    copy.renamings.push_back(pair.first + " \u2192 " + pair.second);
            }
        }
    }
}

}  // namespace twinscope::cli
