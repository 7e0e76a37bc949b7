// The colours of the text panes of the windows (the listing views and the
// multi-file dialog's list of names).
#pragma once

class QWidget;

namespace twinscope {

// Black text on a white ground whatever the desktop theme: the text is
// coloured black and blue, which a dark ground would swallow.
void SetBlackOnWhite(QWidget& pane);

}  // namespace twinscope
