/*
 * Changes two colour roles in a copy of the pane's palette, for active, inactive and disabled
 * states alike.
 */
#include "app/gui/Pane.h"

#include <QPalette>
#include <QWidget>

namespace twinscope {

void SetBlackOnWhite(QWidget& pane) {
    QPalette palette = pane.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    pane.setPalette(palette);
}

}  // namespace twinscope
