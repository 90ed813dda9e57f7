#include "platform/widgets/colors.h"

#include <QWidget>

QColor bgrColor(long bbggrr) {
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

long bgrValue(const QColor& color) {
    return long(color.red()) | (long(color.green()) << 8) | (long(color.blue()) << 16);
}

void setBackground(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    // Setting an equal palette still restyles the widget and its children: a long import
    // repaints the same marker thousands of times.
    if (pal.color(widget->backgroundRole()) == color && pal.color(QPalette::Base) == color)
        return;
    pal.setColor(widget->backgroundRole(), color);
    pal.setColor(QPalette::Base, color);
    widget->setPalette(pal);
}
