/*
 * Words the size of a clone class and the line ranges of its copies. PhysicalLengthsOf measures
 * the spans, and ClassSizeText sets them against the compared length to decide whether one number
 * is enough or both must be told. The functions keep no state and only read the class they are
 * given.
 */
#include "cli/ClassSize.h"

#include <algorithm>

namespace twinscope::cli {

PhysicalLengths PhysicalLengthsOf(const CloneClassPlaces& cloneClass) {
    PhysicalLengths lengths;
    bool any = false;
    for (const ClonePlace& copy : cloneClass.copies) {
        // A copy across a header line or without a place has no one span.
        if (copy.file < 0 || copy.lastFile != copy.file || copy.lastLine < copy.firstLine)
            continue;
        const int span = copy.lastLine - copy.firstLine + 1;
        // The first measured span replaces the initial zeros; taking the minimum with them would
        // leave fewest at 0 for good. Spans of 13, 16 and 14 lines end as {13, 16}.
        lengths.fewest = any ? std::min(lengths.fewest, span) : span;
        lengths.most = any ? std::max(lengths.most, span) : span;
        any = true;
    }
    return lengths;
}

std::string ClassSizeText(const CloneClassPlaces& cloneClass) {
    const int compared = cloneClass.length;
    const PhysicalLengths lengths = PhysicalLengthsOf(cloneClass);
    if (cloneClass.tokenRun) {
        std::string text = std::to_string(compared) + (compared == 1 ? " token" : " tokens");
        // A measured span is at least 1, so a most of 0 means that no copy could be measured and
        // the brackets are left out.
        if (lengths.most == 0)
            return text;
        text += " (" + std::to_string(lengths.fewest);
        if (lengths.most != lengths.fewest)
            text += "-" + std::to_string(lengths.most);
        return text + (lengths.most == 1 ? " line)" : " lines)");
    }
    // One number is enough when no span is known or when every measured span equals the compared
    // length.
    if (cloneClass.gapped || lengths.most == 0 ||
        (lengths.fewest == compared && lengths.most == compared))
        return std::to_string(compared) + (compared == 1 ? " line" : " lines");
    std::string text = std::to_string(lengths.fewest);
    if (lengths.most != lengths.fewest)
        text += "-" + std::to_string(lengths.most);
    text += lengths.most == 1 ? " line (" : " lines (";
    text += std::to_string(compared);
    text += " compared)";
    return text;
}

int ClassLines(const CloneClassPlaces& cloneClass) {
    if (!cloneClass.tokenRun || cloneClass.copies.empty())
        return cloneClass.length;
    const ClonePlace& p = cloneClass.copies.front();
    // A first copy that ends in another file or before its start has no span to count, so it
    // counts as one line.
    return p.lastFile == p.file && p.lastLine >= p.firstLine ? p.lastLine - p.firstLine + 1 : 1;
}

std::string LineRangeText(const CopyPlace& place) {
    if (!place.HasColumns())
        return std::to_string(place.firstLine) + "-" + std::to_string(place.lastLine);
    return std::to_string(place.firstLine) + ":" + std::to_string(place.firstColumn) + "-" +
           std::to_string(place.lastLine) + ":" + std::to_string(place.lastColumn);
}

std::string GapRangesText(const ClonePlace& copy) {
    std::string text;
    for (const CopyPlace& gap : copy.gaps) {
        const CopyPlace lines = gap.InFirstFile();
        if (!text.empty())
            text += ", ";
        text += std::to_string(lines.firstLine);
        if (lines.lastLine != lines.firstLine)
            text += "-" + std::to_string(lines.lastLine);
    }
    return text;
}

}  // namespace twinscope::cli
