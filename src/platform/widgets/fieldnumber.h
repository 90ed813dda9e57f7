#pragma once

#include "platform/vbtext.h"

#include <QLineEdit>

// The number typed into a field, read the one way the program reads numbers from text (Val):
// its leading number after blanks, 0 when there is none.
inline double fieldNumber(const QLineEdit* field) {
    return Val(field->text());
}

// The same rounded to a whole number (ValLong), for start numbers, counts and seconds.
inline long fieldWholeNumber(const QLineEdit* field) {
    return ValLong(field->text());
}
