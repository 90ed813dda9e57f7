#include "platform/vbtext.h"

#include <cmath>
#include <limits>

double Val(const QString& text) {
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    QString digits;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        digits += text[i];
        ++i;
        skipBlanks();
    }
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else if (c == QLatin1Char(' ')) {
            continue; // blanks inside a number are skipped, as "1 2" reads 12
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // A number too large for a double reads as infinitely large, not as 0.
    return ok || std::isinf(v) ? v : 0;
}

long ValLong(const QString& text) {
    // Beyond the range of a whole number the rounding is undefined: stop at the nearest end.
    const double v = Val(text);
    if (v >= double(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (v <= double(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return std::lround(v);
}

QString StrNum(double value) {
    QString s = QString::number(value, 'g', 15);
    return value < 0 ? s : QLatin1Char(' ') + s;
}

QString NumText(long long value) {
    return QString::number(value);
}

QString HHMM(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}
