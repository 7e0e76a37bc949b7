#include <algorithm>

#include "cli/ClassSize.h"
#include "cli/CloneReport.h"

namespace twinscope::cli {

CiPlace CiPlaceOf(const CloneReport& report, const ClonePlace& copy) {
    CiPlace place;
    const auto files = report.files ? static_cast<int>(report.files->size()) : 0;
    if (copy.file < 0 || copy.file >= files)
        return place;
    place.known = true;
    place.file = copy.file;
    place.begin = std::max(1, copy.firstLine);
    place.end =
        copy.lastFile == copy.file && copy.lastLine >= place.begin ? copy.lastLine : place.begin;
    return place;
}

std::size_t PrimaryCopy(const CloneReport& report, const CloneClassPlaces& cloneClass) {
    for (std::size_t i = 0; i < cloneClass.copies.size(); ++i) {
        if (CiPlaceOf(report, cloneClass.copies[i]).known)
            return i;
    }
    return 0;
}

std::string ClassMessage(const CloneClassPlaces& cloneClass) {
    std::string text = ClassSizeText(cloneClass);
    text += " duplicated in ";
    text += std::to_string(cloneClass.copies.size());
    text += " places";
    return text;
}

}  // namespace twinscope::cli
