// AnchorLayout: keeps child widgets at fixed distances from the edges of their
// parent, the way the window was designed. Each widget names the edges it is
// anchored to; when the parent changes size, an anchored edge keeps its
// distance to the same edge of the parent, so a widget anchored to two
// opposite edges stretches and one anchored only to the right or bottom moves.
// A widget anchored to neither edge of an axis keeps its size and the relative
// position of its centre.
//
// The layout works from each widget's current geometry, so a handler may move
// or resize a widget at any time: from then on the widget keeps its new
// distances.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace twinscope {

enum Anchor : unsigned {
    AnchorLeft = 1u << 0,
    AnchorTop = 1u << 1,
    AnchorRight = 1u << 2,
    AnchorBottom = 1u << 3,
    AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom,
};

// The new geometry of a widget at bounds when its parent goes from oldParent
// to newParent. Width and height never become negative.
QRect AnchoredGeometry(const QRect& bounds, unsigned anchors, QSize oldParent, QSize newParent);

class AnchorLayout {
public:
    void Add(QWidget* widget, unsigned anchors);
    // Moves every widget for a parent that changed from oldParent to newParent.
    void Apply(QSize oldParent, QSize newParent) const;

private:
    struct Item {
        QWidget* widget;
        unsigned anchors;
    };
    std::vector<Item> items_;
};

}  // namespace twinscope
