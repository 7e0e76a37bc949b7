// The listing as the text of a view: every entry followed by a line break, so
// that view line k shows listing entry k and an empty line follows the last.
// Bytes map one to one onto characters (Latin-1), so character offsets in a
// view are byte offsets in the listing.
#pragma once

#include <QString>

#include "StringList.h"

namespace twinscope {

inline QString ListingViewText(const StringList& listing) {
    const std::string text = listing.Text();
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace twinscope
