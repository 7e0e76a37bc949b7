// MatchListModel: the match list ("Matched N executable lines starting at X
// and Y") for DupListBox. It keeps the pairs of the run and writes a line's
// text only when the view asks for it, so that hundreds of thousands of
// matches cost twelve bytes each, no string and no widget.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DupDetector.h"

namespace twinscope {

class MatchListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit MatchListModel(QObject* parent = nullptr);

    // Height of every row in pixels (the list view uses uniform rows).
    static constexpr int kItemHeight = 15;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The tooltip of a line, asked for only when one is shown; without a
    // source the tooltip is the line's text.
    using ToolTipSource = std::function<QString(int row)>;
    void SetToolTipSource(ToolTipSource source) { toolTipSource_ = std::move(source); }

    // The matches and the writer of their lines; the writer keeps the
    // number fields it needs, so the list answers for the run that made it.
    void SetMatches(std::vector<MatchPair> pairs, std::shared_ptr<const MatchLineWriter> writer);
    void Clear();
    int Count() const { return static_cast<int>(pairs_.size()); }
    const MatchPair& Pair(int row) const { return pairs_[static_cast<std::size_t>(row)]; }
    const MatchLineWriter* Writer() const { return writer_.get(); }
    // The line of row, every digit kept.
    std::string Line(int row) const;
    // Every line, in order.
    std::vector<std::string> Lines() const;
    const std::vector<MatchPair>& Pairs() const { return pairs_; }
    // The line as the list shows it: numbers padded beyond reading are
    // abbreviated (ShownDigits.h), so that drawing and measuring a row stays
    // quick. Line() keeps every digit.
    static QString DisplayText(const std::string& line);

    // The font the list shows the lines in. Every row is as wide as the
    // widest line in it, so that the view scrolls sideways to the end of a
    // long line instead of cutting it short (the view takes the size of the
    // first row, the shortest line, for every row).
    void SetFont(const QFont& font);
    int ItemWidth() const { return itemWidth_; }

private:
    void MeasureLines();

    std::vector<MatchPair> pairs_;
    std::shared_ptr<const MatchLineWriter> writer_;
    std::optional<QFont> font_;
    ToolTipSource toolTipSource_;
    int itemWidth_ = 0;
};

}  // namespace twinscope
