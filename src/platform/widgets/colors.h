#pragma once

#include <QColor>

// Colours are written as &HBBGGRR literals (blue, green, red bytes): 0x8080FF is light red.
QColor bgrColor(long bbggrr);

// Back from a QColor to the &HBBGGRR number.
long bgrValue(const QColor& color);
