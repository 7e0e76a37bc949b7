// Pixel arithmetic of the split views, kept apart from the widgets so that it
// can be checked with plain numbers. All divisions truncate toward zero; all
// coordinates are client coordinates of the main window.
#pragma once

namespace twinscope {

struct PaneRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PaneRect&) const = default;
};

struct SplitPanes {
    PaneRect re1;
    PaneRect re2;
    bool operator==(const SplitPanes&) const = default;
};

// Side by side. When RE2 is not at the top (the panes were last one above the
// other) both are laid out afresh at half the client width and down to the
// match list. Otherwise only the gap between them is closed from both sides,
// RE2's right edge staying put, until it is 1 or 2 pixels; heights stay.
SplitPanes SplitVerticalLayout(SplitPanes current, int clientWidth, int dupListTop);

// One above the other: each pane half of SourceRE's height, full client width.
SplitPanes SplitHorizontalLayout(SplitPanes current, int clientWidth, int sourceHeight);

// What a resize does to the panes after the anchors have moved them.
struct ResizedViews {
    SplitPanes panes;
    int sourceHeight = 0;
    bool operator==(const ResizedViews&) const = default;
};
ResizedViews SplitResizeLayout(SplitPanes anchored, bool verticalSplit, int clientWidth,
                               int dupListTop);

// The shared scroll bar: beside the match list, as tall as it, five pixels left
// of the "Threshold :" label.
PaneRect ScrollBarPlace(int barWidth, int dupListTop, int dupListHeight, int label2Left);

}  // namespace twinscope
