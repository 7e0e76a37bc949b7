// MatchListModel: the lines of the match list ("Matched N executable lines
// starting at X and Y") for DupListBox. A plain vector of byte strings behind
// a list model, so that hundreds of thousands of lines cost no widget each and
// the engine's FillMatchList can write straight into it.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

    const std::vector<std::string>& Lines() const { return lines_; }
    // The line as the list shows it: numbers padded beyond reading are
    // abbreviated (ShownDigits.h), so that drawing and measuring a row stays
    // quick. Lines() keep every digit.
    static QString DisplayText(const std::string& line);
    void SetLines(std::vector<std::string> lines);
    void Clear();

    // The font the list shows the lines in. Every row is as wide as the
    // widest line in it, so that the view scrolls sideways to the end of a
    // long line instead of cutting it short (the view takes the size of the
    // first row, the shortest line, for every row).
    void SetFont(const QFont& font);
    int ItemWidth() const { return itemWidth_; }

private:
    void MeasureLines();

    std::vector<std::string> lines_;
    std::optional<QFont> font_;
    ToolTipSource toolTipSource_;
    int itemWidth_ = 0;
};

}  // namespace twinscope
