#pragma once

#include <QColor>

class QWidget;

// Colours are written as &HBBGGRR literals (blue, green, red bytes): 0x8080FF is light red.
QColor bgrColor(long bbggrr);

// Back from a QColor to the &HBBGGRR number.
long bgrValue(const QColor& color);

// Paints a control's background (text boxes, labels, frames); an equal colour is left alone.
void setBackground(QWidget* widget, const QColor& color);
