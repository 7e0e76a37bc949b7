#include "MatchListModel.h"

#include <QSize>
#include <QString>

namespace twinscope {

MatchListModel::MatchListModel(QObject* parent) : QAbstractListModel(parent) {}

int MatchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant MatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            // Match lines hold digits and ASCII words only.
            return QString::fromLatin1(lines_[static_cast<std::size_t>(index.row())]);
        case Qt::SizeHintRole:
            return QSize(0, kItemHeight);
        default:
            return {};
    }
}

void MatchListModel::SetLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

void MatchListModel::Clear() {
    SetLines({});
}

}  // namespace twinscope
