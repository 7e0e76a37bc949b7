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
        lengths.fewest = any ? std::min(lengths.fewest, span) : span;
        lengths.most = any ? std::max(lengths.most, span) : span;
        any = true;
    }
    return lengths;
}

std::string ClassSizeText(const CloneClassPlaces& cloneClass) {
    const int compared = cloneClass.length;
    const PhysicalLengths lengths = PhysicalLengthsOf(cloneClass);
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
