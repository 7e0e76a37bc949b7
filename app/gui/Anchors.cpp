/*
 * Recomputes child widget geometry when the parent changes size. AnchorLayout keeps the widgets
 * with their anchor flags, and Apply sends each one's current geometry through AnchoredGeometry,
 * which treats the horizontal and vertical axes separately with the same rule. Since results build
 * on the current geometry, each size change must be applied exactly once.
 */
#include "app/gui/Anchors.h"

#include <QWidget>
#include <algorithm>

namespace twinscope {

namespace {

// One axis: start position and extent within a parent extent that changes.
void AnchorAxis(int& start, int& extent, bool nearEdge, bool farEdge, int oldParent,
                int newParent) {
    const int delta = newParent - oldParent;
    if (nearEdge && farEdge) {
        extent = std::max(0, extent + delta);
    } else if (farEdge) {
        start += delta;
    } else if (!nearEdge && oldParent > 0) {
        // Neither edge: the centre keeps its relative place.
        const long long centre2 = 2LL * start + extent;
        // The doubled centre avoids halves: start 40 and extent 20 in a parent growing from 100 to
        // 200 give 100, then 200, then start 90.
        start = static_cast<int>((centre2 * newParent / oldParent - extent) / 2);
    }
}

}  // namespace

QRect AnchoredGeometry(const QRect& bounds, unsigned anchors, QSize oldParent, QSize newParent) {
    int left = bounds.x();
    int width = bounds.width();
    int top = bounds.y();
    int height = bounds.height();
    AnchorAxis(left, width, (anchors & AnchorLeft) != 0, (anchors & AnchorRight) != 0,
               oldParent.width(), newParent.width());
    AnchorAxis(top, height, (anchors & AnchorTop) != 0, (anchors & AnchorBottom) != 0,
               oldParent.height(), newParent.height());
    return QRect(left, top, width, height);
}

// The pointer is not owned; the widget must outlive every later Apply.
void AnchorLayout::Add(QWidget* widget, unsigned anchors) {
    items_.push_back({widget, anchors});
}

void AnchorLayout::Apply(QSize oldParent, QSize newParent) const {
    if (oldParent == newParent) {
        return;
    }
    for (const Item& item : items_) {
        item.widget->setGeometry(
            AnchoredGeometry(item.widget->geometry(), item.anchors, oldParent, newParent));
    }
}

}  // namespace twinscope
