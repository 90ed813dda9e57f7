#pragma once

#include <QString>
#include <QTime>

// The text rules the whole program shares, so every room means the same by "the numeric value
// of a text" and by a number written into a message.

// The numeric value of a text: its leading number after blanks, 0 when there is none.
// "12abc" -> 12, " 7.5" -> 7.5, "-3" -> -3, "abc" -> 0, "" -> 0.
double Val(const QString& text);

// Val rounded to a whole number, as used for start numbers, counters and classes; a text
// beyond the range of a long gives its largest or smallest value.
long ValLong(const QString& text);

// A number with a leading blank for its sign: 5 -> " 5", -5 -> "-5".
QString StrNum(double value);

// A whole number in decimal without blanks: 5 -> "5".
QString NumText(long long value);

// "HH:MM" on the 24-hour clock.
QString HHMM(const QTime& time);
