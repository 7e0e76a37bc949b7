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

// The omission mark in UTF-8.
constexpr std::string_view kOmissionUtf8 = "\xE2\x80\xA6";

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

// Bytes of a row's shown text in UTF-8, or in ASCII when it has no others;
// either way decoded as the row's QString.
QString DecodeRow(QByteArrayView bytes, bool ascii) {
    if (ascii) {
        return QString::fromLatin1(bytes);
    }
    // A byte order mark at the start of a row is a character of it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

}  // namespace

// Writes the rows of the shown text: characters in, their UTF-8 bytes and the
// row starts out, a row broken at every CR, LF or CR LF and entry end.
class ListingText::Builder {
public:
    explicit Builder(ListingText& text) : text_(text) {
        text_.bytes_.truncate(0);
        text_.byteStarts_.assign(1, 0);
        text_.byteWraps_.clear();
        text_.extraBytes_.assign(1, {0, 0});
        text_.longestRow_ = 0;
        longest_ = -1;
        extra_ = 0;
        rowExtra_ = 0;
    }

    // Text without CR or LF: its UTF-8 bytes and its UTF-16 length.
    void Plain(std::string_view utf8, qsizetype characters) {
        text_.bytes_.append(View(utf8));
        rowExtra_ += static_cast<qsizetype>(utf8.size()) - characters;
    }

    // ASCII bytes, CR and LF breaking the row.
    void Ascii(std::string_view bytes) {
        Split(bytes, [this](std::string_view piece) {
            Plain(piece, static_cast<qsizetype>(piece.size()));
        });
    }

    // One character per byte, CR and LF breaking the row.
    void Latin1(std::string_view bytes) {
        Split(bytes, [this](std::string_view piece) {
            for (const char c : piece) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x80) {
                    text_.bytes_.append(c);
                } else {
                    text_.bytes_.append(static_cast<char>(0xC0 | (byte >> 6)));
                    text_.bytes_.append(static_cast<char>(0x80 | (byte & 0x3F)));
                    ++rowExtra_;
                }
            }
        });
    }

    // Decoded characters, CR and LF breaking the row.
    void Characters(QStringView text) {
        qsizetype from = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            const bool end = at == text.size();
            const char16_t u = end ? u'\0' : text[at].unicode();
            if (!end && u != u'\r' && u != u'\n') {
                continue;
            }
            const QStringView piece = text.mid(from, at - from);
            const QByteArray utf8 = piece.toUtf8();
            Plain(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                  piece.size());
            if (end) {
                break;
            }
            // CR LF inside an entry is one break, as in a text document.
            if (u == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
                ++at;
            }
            Break();
            from = at + 1;
        }
    }

    void Mark() { Plain(kOmissionUtf8, 1); }

    // Ends the row there; the next one starts.
    void Break() {
        EndRow();
        const auto at = static_cast<std::uint64_t>(text_.bytes_.size());
        while ((at >> 32) > text_.byteWraps_.size()) {
            text_.byteWraps_.push_back(static_cast<int>(text_.byteStarts_.size()));
        }
        text_.byteStarts_.push_back(static_cast<std::uint32_t>(at));
    }

    void Finish() {
        EndRow();
        const auto rows = static_cast<qsizetype>(text_.byteStarts_.size());
        text_.size_ = text_.bytes_.size() + rows - 1 - extra_;
        text_.bytes_.squeeze();
        text_.byteStarts_.shrink_to_fit();
    }

private:
    template <typename Piece>
    void Split(std::string_view bytes, Piece piece) {
        while (true) {
            // Not find_first_of, which asks memchr about every byte.
            const auto found = std::find_if(bytes.begin(), bytes.end(),
                                            [](char c) { return c == '\r' || c == '\n'; });
            if (found == bytes.end()) {
                piece(bytes);
                return;
            }
            const auto at = static_cast<std::size_t>(found - bytes.begin());
            piece(bytes.substr(0, at));
            const bool crlf = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
            bytes.remove_prefix(at + (crlf ? 2 : 1));
            Break();
        }
    }

    void EndRow() {
        const auto row = static_cast<int>(text_.byteStarts_.size()) - 1;
        const qsizetype length = text_.bytes_.size() - text_.ByteStart(row) - rowExtra_;
        if (length > longest_) {
            longest_ = length;
            text_.longestRow_ = row;
        }
        if (rowExtra_ != 0) {
            extra_ += rowExtra_;
            text_.extraBytes_.emplace_back(row + 1, extra_);
            rowExtra_ = 0;
        }
    }

    ListingText& text_;
    qsizetype longest_;
    qsizetype extra_;     // before the row being written
    qsizetype rowExtra_;  // of the row being written
};

namespace {

// Characters a row may take at most in UTF-8, marks included (a Latin-1
// byte may take two).
qsizetype ShownCapacity(std::string_view entry) {
    const auto size = static_cast<qsizetype>(entry.size());
    return 2 * std::min<qsizetype>(size, ListingText::kMaxRowBytes + kShownDigits) + 8;
}

}  // namespace

ListingText::ListingText() : byteStarts_{0}, extraBytes_{{0, 0}} {}

ListingText::ListingText(const StringList& listing) {
    // Only the pages written count: the room for Latin-1's two bytes a
    // character is reserved, not used, by most listings.
    qsizetype capacity = 0;
    for (const StringList::Entry entry : listing.Entries()) {
        capacity += ShownCapacity(entry.text);
    }
    bytes_.reserve(capacity);
    byteStarts_.reserve(listing.Entries().size() + 1);
    if (!BuildUtf8(listing)) {
        BuildLatin1(listing);
    }
}

bool ListingText::BuildUtf8(const StringList& listing) {
    Builder rows(*this);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString decoded;
    std::vector<QChar> scratch;
    for (const StringList::Entry entry : listing.Entries()) {
        const EntryParts parts = PartsOf(entry.text, true);
        if (!parts.numberHead.empty()) {
            rows.Ascii(parts.numberHead);  // digits
            rows.Mark();
            rows.Ascii(parts.numberTail);
        }
        // Most lines are ASCII and go past the decoder, whose state is empty
        // between entries (every entry ends with a complete character or an
        // error has ended the decoding).
        if (parts.hidden.empty() && IsAscii(parts.body)) {
            rows.Ascii(parts.body);
            rows.Break();
            continue;
        }
        decoded.resize(decoder.requiredSpace(static_cast<qsizetype>(parts.body.size()) + 1));
        QChar* const begin = decoded.data();
        QChar* end = decoder.appendToBuffer(begin, View(parts.body));
        std::replace_if(
            begin, end, [](QChar c) { return BreaksViewRows(c.unicode()); },
            QChar(QChar::ReplacementCharacter));
        if (!parts.hidden.empty()) {
            constexpr std::size_t kChunk = 1 << 16;
            scratch.resize(static_cast<std::size_t>(decoder.requiredSpace(kChunk)));
            for (std::size_t at = 0; at < parts.hidden.size() && !decoder.hasError();
                 at += kChunk) {
                decoder.appendToBuffer(scratch.data(), View(parts.hidden.substr(at, kChunk)));
            }
        }
        // A character cut short at the end of the entry is an error here.
        QChar* const afterEnd = decoder.appendToBuffer(end, QByteArrayView("\n", 1));
        if (decoder.hasError()) {
            return false;
        }
        // What the final line feed flushed belongs to the body (it is only
        // ever a replacement after an error, which has ended the decoding).
        end = afterEnd - 1;
        rows.Characters(QStringView(begin, end));
        if (!parts.hidden.empty()) {
            rows.Mark();
        }
        rows.Break();
    }
    rows.Finish();
    return true;
}

void ListingText::BuildLatin1(const StringList& listing) {
    Builder rows(*this);
    for (const StringList::Entry entry : listing.Entries()) {
        const EntryParts parts = PartsOf(entry.text, false);
        if (!parts.numberHead.empty()) {
            rows.Ascii(parts.numberHead);
            rows.Mark();
            rows.Ascii(parts.numberTail);
        }
        rows.Latin1(parts.body);
        if (!parts.hidden.empty()) {
            rows.Mark();
        }
        rows.Break();
    }
    rows.Finish();
}

qsizetype ListingText::ExtraBytesBefore(int row) const {
    const auto after = std::upper_bound(
        extraBytes_.begin(), extraBytes_.end(), row,
        [](int value, const std::pair<int, qsizetype>& change) { return value < change.first; });
    return (after - 1)->second;
}

qsizetype ListingText::ByteStart(int row) const {
    const auto wraps =
        std::upper_bound(byteWraps_.begin(), byteWraps_.end(), row) - byteWraps_.begin();
    return (static_cast<qsizetype>(wraps) << 32) + byteStarts_[static_cast<std::size_t>(row)];
}

qsizetype ListingText::RowBytesEnd(int row) const {
    const std::size_t next = static_cast<std::size_t>(row) + 1;
    return next < byteStarts_.size() ? ByteStart(row + 1) : bytes_.size();
}

qsizetype ListingText::RowStart(int row) const {
    return ByteStart(row) + row - ExtraBytesBefore(row);
}

qsizetype ListingText::RowLength(int row) const {
    const qsizetype end = row + 1 < RowCount() ? RowStart(row + 1) - 1 : size_;
    return end - RowStart(row);
}

ListingText::RowText ListingText::Row(int row) const {
    const qsizetype begin = ByteStart(row);
    const qsizetype bytes = RowBytesEnd(row) - begin;
    return RowText(
        DecodeRow(QByteArrayView(bytes_.constData() + begin, bytes), bytes == RowLength(row)));
}

int ListingText::RowOfOffset(qsizetype offset) const {
    // The first row that starts after offset, less one.
    int low = 1;
    int high = RowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (RowStart(middle) <= offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low - 1;
}

QString ListingText::Slice(qsizetype start, qsizetype end) const {
    end = std::clamp<qsizetype>(end, 0, size_);
    start = std::clamp<qsizetype>(start, 0, end);
    QString text;
    text.reserve(end - start);
    for (int row = RowOfOffset(start); row < RowCount(); ++row) {
        const qsizetype rowStart = RowStart(row);
        if (rowStart >= end) {
            break;
        }
        const qsizetype length = RowLength(row);
        const qsizetype from = std::max(start, rowStart) - rowStart;
        const qsizetype to = std::min(end, rowStart + length) - rowStart;
        if (from < to) {
            const RowText shown = Row(row);
            text += QStringView(shown).mid(from, to - from);
        }
        if (start <= rowStart + length && rowStart + length < end) {
            text += u'\n';
        }
    }
    return text;
}

}  // namespace twinscope
