/*
 * Converts a value assigned to a field into what its column kind stores, ahead of the database's
 * own checks. Null passes through for every kind, and text columns take any value as its text.
 * Yes/No, Double and whole-number columns read a text through readNumber, which tries
 * readPlainWholeNumber first and then Qt's parser with a comma fallback.
 */
#include "data/fieldvalue.h"

#include "data/dbconnection.h"

#include <cmath>

namespace {

// A whole number of at most 15 digits, with an optional minus: the common case, read without the
// general number parser (the value is the same: such numbers are exact as doubles).
bool readPlainWholeNumber(QStringView t, double& out) {
    const bool negative = t.front() == QLatin1Char('-');
    const QStringView digits = negative ? t.mid(1) : t;
    // Fifteen digits stay below 2^53, so the double is exact; a lone "-", a longer digit run or a
    // leading "+" is left to the general parser.
    if (digits.isEmpty() || digits.size() > 15)
        return false;
    qint64 v = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = negative ? -double(v) : double(v);
    return true;
}

bool readNumber(const QString& text, double& out) {
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return false;
    if (readPlainWholeNumber(t, out))
        return true;
    bool ok = false;
    double v = t.toDouble(&ok);
    // The comma retry applies only to a text with exactly one comma and no dot: "3,5" becomes 3.5,
    // while "1,234.5" and "1,2,3" stay unread and fail.
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        QString dotted = t.toString();
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        v = dotted.toDouble(&ok);
    }
    // A non-finite result is refused whether or not the parser reported success.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

DbError mismatch(const ColumnDef& column, const QString& text) {
    return makeDbError(DbErrorCode::TypeMismatch,
                       QStringLiteral("Type mismatch: '%1' is not a value for field '%2'.")
                           .arg(text, column.name));
}

// The number a value stands for: text must convert, any other value is taken as it is.
bool numberOf(const QVariant& value, bool isText, double& out) {
    if (!isText) {
        out = value.toDouble();
        return true;
    }
    return readNumber(value.toString(), out);
}

} // namespace

DbError convertFieldValue(const ColumnDef& column, const QVariant& value, QVariant& out) {
    // A Null or invalid variant is stored as Null without any check, whatever the column kind; the
    // database applies its own rules when the row is stored.
    if (!value.isValid() || value.isNull()) {
        out = QVariant();
        return {};
    }
    const bool isText = value.typeId() == QMetaType::QString;
    switch (column.kind) {
    case ColumnKind::Text:
        out = value.typeId() == QMetaType::Bool
                  ? QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                  : QVariant(value.toString());
        return {};
    case ColumnKind::YesNo: {
        if (isText) {
            // Words are matched after trimming and lowercasing, so " JA " gives 1; any other text
            // must read as a number, where "2" gives 1 and "0,0" gives 0.
            const QString t = value.toString().trimmed().toLower();
            static const QStringList yes{QStringLiteral("true"), QStringLiteral("sant"),
                                         QStringLiteral("ja"), QStringLiteral("yes")};
            static const QStringList no{QStringLiteral("false"), QStringLiteral("falskt"),
                                        QStringLiteral("nej"), QStringLiteral("no")};
            if (yes.contains(t)) {
                out = 1;
                return {};
            }
            if (no.contains(t)) {
                out = 0;
                return {};
            }
            double v = 0;
            if (!readNumber(t, v))
                return mismatch(column, value.toString());
            out = v != 0 ? 1 : 0;
            return {};
        }
        out = value.toDouble() != 0 ? 1 : 0;
        return {};
    }
    case ColumnKind::Double: {
        double v = 0;
        if (!numberOf(value, isText, v))
            return mismatch(column, value.toString());
        out = v;
        return {};
    }
    case ColumnKind::Long:
    case ColumnKind::Integer: {
        double v = 0;
        if (!numberOf(value, isText, v))
            return mismatch(column, value.toString());
        // With the default rounding mode 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
        v = std::nearbyint(v); // halves to even
        // Long and Integer share this bound; the narrower 16- and 32-bit ranges are CHECK
        // constraints the database applies when the row is stored.
        if (std::fabs(v) > 9.0e15)
            return makeDbError(DbErrorCode::NumericOverflow,
                               QStringLiteral("Numeric field overflow: the value for field '%1' "
                                              "is out of range.")
                                   .arg(column.name));
        out = qlonglong(v);
        return {};
    }
    }
    return {};
}
