/*
 * Draws card prints in order with a moving position. A given X or Y, in twips, is converted to
 * device units from the origin, and a missing one continues from the previous print. After each
 * print x returns to the origin and y moves down one line of that print's font.
 */
#include "cards/carddrawing.h"

#include "platform/widgets/paging.h"
#include "platform/widgets/twips.h"

#include <QPainter>

QFont cardQFont(const CardFont& font) {
    QFont f(font.name);
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    return f;
}

void drawCard(QPainter& painter, const QPointF& origin, double dpi, const QList<CardItem>& items) {
    painter.save();
    painter.setPen(Qt::black);
    // The print position, in device units; a print ends at the start of the next line.
    double x = origin.x();
    double y = origin.y();
    for (const CardItem& item : items) {
        painter.setFont(cardQFont(item.font));
        if (item.x) {
            x = origin.x() + Twips::toDevice(double(*item.x), dpi);
            if (item.centred)
                x -= textWidth(painter, item.text) / 2;
        }
        if (item.y)
            y = origin.y() + Twips::toDevice(double(*item.y), dpi);
        if (!item.text.isEmpty())
            drawTextTop(painter, QPointF(x, y), item.text);
        // A following print without X starts at the left edge, one line lower.
        x = origin.x();
        y += lineHeight(painter);
    }
    painter.restore();
}
