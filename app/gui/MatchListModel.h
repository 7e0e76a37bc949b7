// MatchListModel: the lines of the match list ("Matched N executable lines
// starting at X and Y") for DupListBox. A plain vector of byte strings behind
// a list model, so that hundreds of thousands of lines cost no widget each and
// the engine's FillMatchList can write straight into it.
#pragma once

#include <QAbstractListModel>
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

    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);
    void Clear();

private:
    std::vector<std::string> lines_;
};

}  // namespace twinscope
