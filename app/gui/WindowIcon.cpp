/*
 * Paints the same 64-unit drawing afresh at each of five pixel sizes and gathers the pixmaps in
 * one QIcon, so that the small sizes are not shrunk from a large bitmap.
 */
#include "app/gui/WindowIcon.h"

#include <QPainter>
#include <QPixmap>

namespace twinscope {

namespace {

// Two overlapping pages, each with text lines; one block of lines is blue on
// both pages: the same code found twice.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are in a 64 by 64 grid: at size 16 the factor is 0.25, so the 2-unit
    // border becomes half a pixel wide.
    painter.scale(size / 64.0, size / 64.0);
    const QColor ink(0x44, 0x4a, 0x55);
    const QColor blue(0x00, 0x00, 0xff);
    for (int page = 0; page < 2; ++page) {
        const QRectF sheet(page == 0 ? 4 : 22, page == 0 ? 4 : 16, 38, 44);
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(sheet, 3, 3);
        for (int line = 0; line < 6; ++line) {
            const bool copied = line >= 2 && line <= 3;
            painter.setPen(QPen(copied ? blue : ink, 3, Qt::SolidLine, Qt::RoundCap));
            const qreal y = sheet.top() + 9 + line * 6;
            const qreal right = sheet.right() - (line % 3 == 2 ? 14 : 7);
            painter.drawLine(QPointF(sheet.left() + 6, y), QPointF(right, y));
        }
    }
    return pixmap;
}

}  // namespace

// QPixmap needs a QGuiApplication, so call this after the application object has been made.
QIcon TwinscopeIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        icon.addPixmap(DrawIcon(size));
    }
    return icon;
}

}  // namespace twinscope
