#include "data/fieldvalue.h"

#include "data/dbconnection.h"

#include <cmath>

namespace {

bool readNumber(const QString& text, double& out) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        v = t.toDouble(&ok);
    }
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

} // namespace

DbError convertFieldValue(const ColumnDef& column, const QVariant& value, QVariant& out) {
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
        if (isText) {
            if (!readNumber(value.toString(), v))
                return mismatch(column, value.toString());
        } else {
            v = value.toDouble();
        }
        out = v;
        return {};
    }
    case ColumnKind::Long:
    case ColumnKind::Integer: {
        double v = 0;
        if (isText) {
            if (!readNumber(value.toString(), v))
                return mismatch(column, value.toString());
        } else {
            v = value.toDouble();
        }
        v = std::nearbyint(v); // halves to even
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
