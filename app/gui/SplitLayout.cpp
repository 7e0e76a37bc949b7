/*
 * Computes rectangles from plain numbers. The split functions take the panes by value, change just
 * the fields their layout decides and return the copy, so the caller's panes stay as they were.
 */
#include "app/gui/SplitLayout.h"

namespace twinscope {

SplitPanes SplitVerticalLayout(SplitPanes p, int clientWidth, int dupListTop) {
    if (p.re2.top != 0) {
        p.re1.width = clientWidth / 2 - 1;
        p.re2.width = p.re1.width;
        p.re2.left = p.re2.width + 1;
        p.re2.top = 0;
        p.re1.height = dupListTop - 1;
        p.re2.height = p.re1.height;
        return p;
    }
    // Each one-pixel step moves RE2's left edge left and widens both panes,
    // narrowing the gap by 2; the number of steps that leaves 1 or 2 pixels is
    // taken at once.
    const int gap = p.re2.left - p.re1.width;
    // A gap of 9 takes 4 steps and leaves 1 pixel; a gap of 10 also takes 4 and leaves 2.
    if (gap > 2) {
        const int steps = (gap - 1) / 2;
        p.re2.left -= steps;
        p.re1.width += steps;
        p.re2.width += steps;
    }
    return p;
}

SplitPanes SplitHorizontalLayout(SplitPanes p, int clientWidth, int sourceHeight) {
    p.re1.height = sourceHeight / 2;
    p.re2.height = p.re1.height;
    p.re2.top = p.re1.height + 1;
    p.re2.left = 0;
    p.re1.width = clientWidth;
    p.re2.width = p.re1.width;
    return p;
}

ResizedViews SplitResizeLayout(SplitPanes p, bool verticalSplit, int clientWidth, int dupListTop) {
    if (verticalSplit) {
        const int h = clientWidth / 2 - 1;
        p.re1.width = h;
        p.re2.left = h + 1;
        p.re2.width = h;
    } else {
        p.re2.left = 0;
        p.re1.width = clientWidth;
        p.re2.width = clientWidth;
        // One pixel is set aside for the gap before halving. With dupListTop 300 both panes are
        // 149 high, and RE2, starting at 150, ends at 299, still above the match list.
        p.re1.height = (dupListTop - 1) / 2;
        p.re2.top = p.re1.height + 1;
        p.re2.height = p.re1.height;
    }
    return {p, dupListTop - 1};
}

PaneRect ScrollBarPlace(int barWidth, int dupListTop, int dupListHeight, int label2Left) {
    // With the label at 400 and a bar 16 wide, the bar starts at 379 and ends at 395.
    return {label2Left - barWidth - 5, dupListTop, barWidth, dupListHeight};
}

}  // namespace twinscope
