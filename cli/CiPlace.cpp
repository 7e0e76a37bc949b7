/*
 * Works out where a clone class is shown in a report and how it is worded. PrimaryCopy passes each
 * copy through CiPlaceOf until it finds one worth showing, and ClassMessage builds its text on
 * ClassSizeText.
 */
#include <optional>

#include "cli/ClassSize.h"
#include "cli/CloneReport.h"

namespace twinscope::cli {

CopyPlace CiPlaceOf(const CloneReport& report, const ClonePlace& copy) {
    const auto files = report.files ? static_cast<int>(report.files->size()) : 0;
    // A missing file list counts as zero files, so every index fails here and the place comes back
    // empty.
    if (copy.file < 0 || copy.file >= files)
        return {};
    return copy.InFirstFile();
}

std::size_t PrimaryCopy(const CloneReport& report, const CloneClassPlaces& cloneClass) {
    // A known block copied once more is shown where it was copied to, the
    // place a review of the change looks at.
    std::optional<std::size_t> placed;
    for (std::size_t i = 0; i < cloneClass.copies.size(); ++i) {
        if (!CiPlaceOf(report, cloneClass.copies[i]).Known())
            continue;
        if (!report.baselineUsed || !cloneClass.known || cloneClass.copies[i].newCopy)
            return i;
        if (!placed)
            placed = i;
    }
    // Index 0 also stands for "no copy has a known place" and for a class without copies, so check
    // before indexing.
    return placed.value_or(0);
}

bool IsNewCopy(const CloneReport& report, const CloneClassPlaces& cloneClass,
               const ClonePlace& copy) {
    return report.baselineUsed && cloneClass.known && copy.newCopy;
}

std::string ClassMessage(const CloneClassPlaces& cloneClass) {
    std::string text = ClassSizeText(cloneClass);
    text += " duplicated in ";
    text += std::to_string(cloneClass.copies.size());
    text += " places";
    if (cloneClass.gapped)
        text += " (gapped)";
    return text;
}

}  // namespace twinscope::cli
