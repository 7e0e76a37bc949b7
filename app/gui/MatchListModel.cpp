/*
 * Feeds a list view from compact match pairs, turning a pair into text only when a row's text is
 * requested or its width is measured. SetMatches and SetFont both end in MeasureLines, which
 * caches one width that data() then returns as the size hint of every row. Pairs and writer belong
 * together: rows exist only while there is a writer to word them.
 */
#include "app/gui/MatchListModel.h"

#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <algorithm>

#include "app/gui/ShownDigits.h"
#include "engine/Text.h"

namespace twinscope {

MatchListModel::MatchListModel(QObject* parent) : QAbstractListModel(parent) {}

// Splits the line into alternating runs of digits and other characters, and shortens only digit
// runs of more than 24. A run of 30 digits becomes its first 4, the omission mark and its last 20;
// a run of 24 stays whole.
QString MatchListModel::DisplayText(const std::string& line) {
    // Match lines hold digits and ASCII words only.
    const auto isDigit = [&line](std::size_t i) {
        return IsDigit(static_cast<unsigned char>(line[i]));
    };
    QString shown;
    std::size_t at = 0;
    while (at < line.size()) {
        const bool digits = isDigit(at);
        std::size_t end = at;
        // The character at the start of the run always matches itself, so each pass moves on by at
        // least one.
        while (end < line.size() && isDigit(end) == digits) {
            ++end;
        }
        const char* run = line.data() + at;
        const std::size_t length = end - at;
        if (digits && ShownAbbreviated(length)) {
            shown += QString::fromLatin1(run, kHeadDigits) + QChar(kOmissionMark) +
                     QString::fromLatin1(run + length - kTailDigits, kTailDigits);
        } else {
            shown += QString::fromLatin1(run, static_cast<qsizetype>(length));
        }
        at = end;
    }
    return shown;
}

int MatchListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, being a row, has no children.
    return parent.isValid() ? 0 : Count();
}

QVariant MatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return DisplayText(Line(index.row()));
        case Qt::ToolTipRole:
            return toolTipSource_ ? toolTipSource_(index.row()) : DisplayText(Line(index.row()));
        case Qt::SizeHintRole:
            return QSize(itemWidth_, kItemHeight);
        default:
            return {};
    }
}

// Needs a row in range and a writer; neither is checked here.
std::string MatchListModel::Line(int row) const {
    std::string line;
    writer_->Append(line, Pair(row));
    return line;
}

std::vector<std::string> MatchListModel::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(pairs_.size());
    for (int row = 0; row < Count(); ++row)
        lines.push_back(Line(row));
    return lines;
}

void MatchListModel::SetMatches(std::vector<MatchPair> pairs,
                                std::shared_ptr<const MatchLineWriter> writer) {
    beginResetModel();
    pairs_ = std::move(pairs);
    writer_ = std::move(writer);
    // Line() and MeasureLines() dereference the writer for any pair present, so without one no
    // pair may remain.
    if (!writer_)
        pairs_.clear();
    // Measured before the reset ends, so that a view asking again gets the new width.
    MeasureLines();
    endResetModel();
}

void MatchListModel::SetFont(const QFont& font) {
    beginResetModel();
    font_ = font;
    MeasureLines();
    endResetModel();
}

void MatchListModel::MeasureLines() {
    itemWidth_ = 0;
    if (!font_ || pairs_.empty()) {
        return;
    }
    // Match lines differ only in their digits, so the longest lines are the
    // widest; a few of them are measured, not hundreds of thousands.
    std::size_t longest = 0;
    for (const MatchPair& pair : pairs_) {
        longest = std::max(longest, writer_->LineSize(pair));
    }
    const QFontMetrics metrics(*font_);
    int widest = 0;
    int measured = 0;
    // If fewer than 16 lines have the longest size, this goes through every row.
    for (int row = Count() - 1; row >= 0 && measured < 16; --row) {
        if (writer_->LineSize(Pair(row)) == longest) {
            widest = std::max(widest, metrics.horizontalAdvance(DisplayText(Line(row))));
            ++measured;
        }
    }
    // Room for the margins the item view keeps on both sides of the text
    // (a few pixels each, depending on the style).
    constexpr int kTextMargins = 12;
    itemWidth_ = widest + kTextMargins;
}

void MatchListModel::Clear() {
    SetMatches({}, nullptr);
}

}  // namespace twinscope
