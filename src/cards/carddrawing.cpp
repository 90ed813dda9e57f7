#include "cards/carddrawing.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr double kTwipsPerInch = 1440.0;

} // namespace

QFont cardQFont(const CardFont& font) {
    QFont f(font.name);
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    return f;
}

void drawCard(QPainter& painter, const QPointF& origin, double dpi, const QList<CardItem>& items) {
    QPaintDevice* device = painter.device();
    const double perTwip = dpi / kTwipsPerInch;
    painter.save();
    painter.setPen(Qt::black);
    // The print position, in device units; a print ends at the start of the next line.
    double x = origin.x();
    double y = origin.y();
    for (const CardItem& item : items) {
        const QFont font = cardQFont(item.font);
        const QFontMetricsF metrics(font, device);
        if (item.x) {
            x = origin.x() + *item.x * perTwip;
            if (item.centred)
                x -= metrics.horizontalAdvance(item.text) / 2;
        }
        if (item.y)
            y = origin.y() + *item.y * perTwip;
        if (!item.text.isEmpty()) {
            painter.setFont(font);
            painter.drawText(QPointF(x, y + metrics.ascent()), item.text);
        }
        x = origin.x();
        y += metrics.height();
    }
    painter.restore();
}
