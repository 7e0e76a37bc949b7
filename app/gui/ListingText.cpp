#include "ListingText.h"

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

qsizetype ShownBytes(const std::string& entry) {
    return std::min<qsizetype>(static_cast<qsizetype>(entry.size()), ListingText::kMaxRowBytes);
}

// Where a UTF-8 entry longer than kMaxRowBytes is cut: at the start of a
// character, so that the bytes after the cut can be checked on their own.
qsizetype Utf8Cut(const std::string& entry) {
    qsizetype cut = ListingText::kMaxRowBytes;
    while (cut > ListingText::kMaxRowBytes - 3 &&
           (static_cast<unsigned char>(entry[static_cast<std::size_t>(cut)]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// Decodes the listing as UTF-8 into text; false at the first invalid byte.
bool DecodeUtf8(const StringList& listing, QString& text) {
    // Valid UTF-8 never gives more characters than bytes; the spare ones per
    // row hold the cut mark and what an invalid end of a row leaves before
    // the error is seen.
    qsizetype capacity = 8;
    for (const StringList::Entry& entry : listing.Entries()) {
        capacity += ShownBytes(entry.text) + 5;
    }
    text.resize(capacity);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QChar* const begin = text.data();
    QChar* out = begin;
    std::vector<QChar> scratch;
    for (const StringList::Entry& entry : listing.Entries()) {
        const std::string& bytes = entry.text;
        const qsizetype size = static_cast<qsizetype>(bytes.size());
        const qsizetype shown = size > ListingText::kMaxRowBytes ? Utf8Cut(bytes) : size;
        QChar* const rowBegin = out;
        out = decoder.appendToBuffer(out, QByteArrayView(bytes.data(), shown));
        std::replace_if(
            rowBegin, out, [](QChar c) { return BreaksViewRows(c.unicode()); },
            QChar(QChar::ReplacementCharacter));
        if (shown < size) {
            // The cut-off bytes are decoded only to see that they are valid.
            constexpr qsizetype kChunk = 1 << 16;
            scratch.resize(static_cast<std::size_t>(decoder.requiredSpace(kChunk)));
            for (qsizetype at = shown; at < size && !decoder.hasError(); at += kChunk) {
                const qsizetype n = std::min(kChunk, size - at);
                decoder.appendToBuffer(scratch.data(), QByteArrayView(bytes.data() + at, n));
            }
            *out++ = ListingText::kCutMark;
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
    for (const StringList::Entry& entry : listing.Entries()) {
        capacity += ShownBytes(entry.text) + 2;
    }
    text.resize(capacity);
    QChar* out = text.data();
    for (const StringList::Entry& entry : listing.Entries()) {
        const qsizetype shown = ShownBytes(entry.text);
        for (qsizetype i = 0; i < shown; ++i) {
            *out++ = QChar(static_cast<unsigned char>(entry.text[static_cast<std::size_t>(i)]));
        }
        if (shown < static_cast<qsizetype>(entry.text.size())) {
            *out++ = ListingText::kCutMark;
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
