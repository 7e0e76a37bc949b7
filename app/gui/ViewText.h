// The listing as the text of a view: every entry followed by a line break, so
// that view line k shows listing entry k and an empty line follows the last.
// Views address lines by row, never by byte offset, so the text may be
// decoded: UTF-8 when the whole listing is valid UTF-8 (the usual case on
// Linux), else one character per byte (Latin-1), so any bytes show.
#pragma once

#include <QString>
#include <QStringDecoder>

#include "StringList.h"

namespace twinscope {

// Characters that a text document would turn into extra rows or objects;
// shown as U+FFFD so that view rows stay listing rows.
inline bool BreaksViewRows(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x2028 || u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1;
}

inline QString ViewTextOfBytes(const std::string& bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(view);
    if (utf8.hasError())
        return QString::fromLatin1(view);
    for (QChar& c : text) {
        if (BreaksViewRows(c))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

inline QString ListingViewText(const StringList& listing) {
    return ViewTextOfBytes(listing.Text());
}

}  // namespace twinscope
