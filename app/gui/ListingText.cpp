#include "app/gui/ListingText.h"

#include "app/gui/ShownDigits.h"
#include "engine/Text.h"

#include <QStringDecoder>
#include <algorithm>
#include <string_view>

namespace twinscope {

namespace {

// Characters that a text document would turn into extra rows or objects.
bool BreaksViewRows(char16_t u) {
    return u == 0x2028 || u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1;
}

// Ends every entry while decoding: unlike a CR or LF inside an entry, it
// cannot come from the entries, which have theirs replaced.
constexpr QChar kEntryEnd{u'\u2029'};

// What a row shows of its entry: the leading number, abbreviated when it
// is padded beyond reading, then the body up to kMaxRowBytes, cut at the
// start of a character; the hidden bytes after the cut are only checked.
struct EntryParts {
    std::string_view numberHead;  // empty: the number is part of the body
    std::string_view numberTail;
    std::string_view body;
    std::string_view hidden;
};

EntryParts PartsOf(std::string_view entry, bool utf8) {
    EntryParts parts;
    std::string_view bytes(entry);
    std::size_t digits = LeadingZeros(bytes);
    while (digits < bytes.size() && IsDigit(static_cast<unsigned char>(bytes[digits]))) {
        ++digits;
    }
    if (ShownAbbreviated(digits)) {
        parts.numberHead = bytes.substr(0, kHeadDigits);
        parts.numberTail = bytes.substr(digits - kTailDigits, kTailDigits);
        bytes.remove_prefix(digits);
    }
    constexpr auto kMax = static_cast<std::size_t>(ListingText::kMaxRowBytes);
    std::size_t cut = std::min(bytes.size(), kMax);
    if (utf8 && cut < bytes.size()) {
        while (cut + 3 > kMax && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    parts.body = bytes.substr(0, cut);
    parts.hidden = bytes.substr(cut);
    return parts;
}

// Characters a row may take at most, its line break and marks included.
qsizetype ShownCapacity(std::string_view entry) {
    const auto size = static_cast<qsizetype>(entry.size());
    return std::min<qsizetype>(size, ListingText::kMaxRowBytes + kShownDigits) + 3;
}

QByteArrayView View(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

// One character per byte.
QChar* Widen(std::string_view bytes, QChar* out) {
    for (const char c : bytes) {
        *out++ = QChar(static_cast<unsigned char>(c));
    }
    return out;
}

// Decodes the listing as UTF-8 into text; false at the first invalid byte.
bool DecodeUtf8(const StringList& listing, QString& text) {
    // Valid UTF-8 never gives more characters than bytes; the spare ones per
    // row hold what an invalid end of a row leaves before the error is seen.
    qsizetype capacity = 8;
    for (const StringList::Entry entry : listing.Entries()) {
        capacity += ShownCapacity(entry.text) + 3;
    }
    text.resize(capacity);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QChar* const begin = text.data();
    QChar* out = begin;
    std::vector<QChar> scratch;
    for (const StringList::Entry entry : listing.Entries()) {
        const EntryParts parts = PartsOf(entry.text, true);
        if (!parts.numberHead.empty()) {
            out = Widen(parts.numberHead, out);  // digits
            *out++ = QChar(kOmissionMark);
            out = Widen(parts.numberTail, out);
        }
        // Most lines are ASCII and go past the decoder, whose state is empty
        // between entries (every entry ends with a complete character or an
        // error has ended the decoding).
        if (parts.hidden.empty() && IsAscii(parts.body)) {
            out = Widen(parts.body, out);
            *out++ = kEntryEnd;
            continue;
        }
        QChar* const bodyBegin = out;
        out = decoder.appendToBuffer(out, View(parts.body));
        std::replace_if(
            bodyBegin, out, [](QChar c) { return BreaksViewRows(c.unicode()); },
            QChar(QChar::ReplacementCharacter));
        if (!parts.hidden.empty()) {
            constexpr std::size_t kChunk = 1 << 16;
            scratch.resize(static_cast<std::size_t>(decoder.requiredSpace(kChunk)));
            for (std::size_t at = 0; at < parts.hidden.size() && !decoder.hasError();
                 at += kChunk) {
                decoder.appendToBuffer(scratch.data(), View(parts.hidden.substr(at, kChunk)));
            }
            *out++ = QChar(kOmissionMark);
        }
        out = decoder.appendToBuffer(out, QByteArrayView("\n", 1));
        if (decoder.hasError()) {
            return false;
        }
        out[-1] = kEntryEnd;
    }
    text.truncate(out - begin);
    return true;
}

void DecodeLatin1(const StringList& listing, QString& text) {
    qsizetype capacity = 0;
    for (const StringList::Entry entry : listing.Entries()) {
        capacity += ShownCapacity(entry.text);
    }
    text.resize(capacity);
    QChar* out = text.data();
    const auto copy = [&out](std::string_view bytes) { out = Widen(bytes, out); };
    for (const StringList::Entry entry : listing.Entries()) {
        const EntryParts parts = PartsOf(entry.text, false);
        if (!parts.numberHead.empty()) {
            copy(parts.numberHead);
            *out++ = QChar(kOmissionMark);
            copy(parts.numberTail);
        }
        copy(parts.body);
        if (!parts.hidden.empty()) {
            *out++ = QChar(kOmissionMark);
        }
        *out++ = kEntryEnd;
    }
    text.truncate(out - text.data());
}

}  // namespace

ListingText::ListingText() : starts_{0} {}

ListingText::ListingText(const StringList& listing) {
    if (!DecodeUtf8(listing, text_)) {
        DecodeLatin1(listing, text_);
    }
    SplitRows();
}

void ListingText::SplitRows() {
    starts_.clear();
    starts_.push_back(0);
    QChar* const data = text_.data();
    const qsizetype size = text_.size();
    qsizetype written = 0;
    qsizetype longest = -1;
    for (qsizetype read = 0; read < size; ++read) {
        const char16_t u = data[read].unicode();
        // CR LF inside an entry is one break, as in a text document.
        if (u == u'\r' && read + 1 < size && data[read + 1].unicode() == u'\n') {
            continue;
        }
        if (u == u'\n' || u == u'\r' || u == kEntryEnd.unicode()) {
            const qsizetype start = starts_.back();
            if (written - start > longest) {
                longest = written - start;
                longestRow_ = static_cast<int>(starts_.size()) - 1;
            }
            data[written++] = QChar(u'\n');
            starts_.push_back(written);
            continue;
        }
        data[written++] = QChar(u);
    }
    text_.truncate(written);
    text_.squeeze();
}

qsizetype ListingText::RowLength(int row) const {
    const std::size_t next = static_cast<std::size_t>(row) + 1;
    const qsizetype end = next < starts_.size() ? starts_[next] - 1 : text_.size();
    return end - RowStart(row);
}

int ListingText::RowOfOffset(qsizetype offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int>(std::max<std::ptrdiff_t>(after - starts_.begin() - 1, 0));
}

}  // namespace twinscope
