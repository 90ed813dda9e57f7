/*
 * Turns rows of a competition file's Stig and Viza tables into transaction field lists. Each list
 * is "new", a SELECT naming the row to change, name/value pairs, and "*END". Columns are looked up
 * by name without regard to case, because older files lack some columns or name them differently.
 * The Stig row is read first: its Datum sets season2012, which vizaTransaction then uses to
 * renumber classes. Viza columns the current schema does not have are reported through skipped
 * instead of being sent.
 */
#include "admin/rebuild.h"

#include "data/dbschema.h"
#include "platform/vbtext.h"

bool fncFieldExists(const Snapshot& rs, const QString& sField) {
    const QString wanted = sField.toUpper();
    for (int i = 0; i < rs.columnCount(); ++i)
        if (rs.columnName(i).toUpper() == wanted)
            return true;
    return false;
}

QString fncMapPField(const QString& sField) {
    // Only the exact form "P" + digit + "0" or "1" is mapped, to P(2·digit+shot+1): P00 gives P1,
    // P01 gives P2, P91 gives P20. "P12" and "P5" pass unchanged.
    if (sField.size() == 3 && sField[0] == QLatin1Char('P')) {
        const QChar s = sField[1];
        const QChar k = sField[2];
        if (s >= QLatin1Char('0') && s <= QLatin1Char('9') &&
            (k == QLatin1Char('0') || k == QLatin1Char('1')))
            return QStringLiteral("P") +
                   QString::number(2 * (s.unicode() - '0') + (k.unicode() - '0') + 1);
    }
    return sField;
}

QString transText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles keep 15 significant digits, so 0.1 is written as "0.1" and not as its long
        // binary expansion.
        return QString::number(value.toDouble(), 'g', 15);
    default: {
        // One line per transaction: a TAB or line break inside a value would split it.
        QString text = value.toString();
        // The characters are replaced with spaces rather than removed, and the text is not
        // trimmed.
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        return text;
    }
    }
}

QStringList stigTransaction(const Snapshot& stig, int row, bool& season2012) {
    QStringList f{QStringLiteral("new")};
    if (fncFieldExists(stig, QStringLiteral("StigID"))) {
        const QString id = transText(stig.value(row, QStringLiteral("StigID")));
        f << QStringLiteral("SELECT * FROM Stig WHERE StigID=") + id << QStringLiteral("StigID")
          << id;
    } else {
        // A file without StigID is taken as trail 1.
        f << QStringLiteral("SELECT * FROM Stig WHERE StigID=1") << QStringLiteral("StigID")
          << QStringLiteral("1");
    }
    QStringList columns{QStringLiteral("Hemsida"),  QStringLiteral("Stationer"),
                        QStringLiteral("Stigar"),   QStringLiteral("Vodorave"),
                        QStringLiteral("Datum"),    QStringLiteral("Startkort"),
                        QStringLiteral("AutoPrint")};
    for (int k = 1; k <= 9; ++k)
        columns << QStringLiteral("Klass") + QString::number(k);
    // The trail type too, so a rifle competition does not come back as a shotgun trail.
    columns << QStringLiteral("Stigtyp");
    for (const QString& c : columns) {
        // Columns missing from the old file are left out instead of being sent empty.
        if (!fncFieldExists(stig, c))
            continue;
        const QString value = transText(stig.value(row, c));
        f << c << value;
        if (c == QLatin1String("Datum") && value.startsWith(QLatin1String("2012")))
            season2012 = true;
    }
    f << QStringLiteral("*END");
    return f;
}

QStringList currentVizaColumns() {
    QStringList names;
    for (const ColumnDef& c : DbSchema::viza().columns)
        names << c.name;
    return names;
}

QStringList vizaTransaction(const Snapshot& viza, int row, bool season2012,
                            const QStringList& currentColumns, QStringList& skipped) {
    QStringList f{QStringLiteral("new")};
    const QVariant startNr = viza.value(row, QStringLiteral("StartNr"));
    const bool hasStig = fncFieldExists(viza, QStringLiteral("StigID"));
    // Only a positive start number selects an existing row. Without one, the "1=0" condition
    // matches no row.
    if (fncFieldExists(viza, QStringLiteral("StartNr")) && startNr.isValid() && !startNr.isNull() &&
        Val(transText(startNr)) > 0) {
        QString sql = QStringLiteral("SELECT * FROM Viza WHERE StartNr=") +
                      NumText(ValLong(transText(startNr)));
        if (hasStig)
            sql += QStringLiteral(" AND StigID=") +
                   transText(viza.value(row, QStringLiteral("StigID")));
        f << sql;
    } else {
        f << QStringLiteral("SELECT * FROM Viza WHERE 1=0");
    }
    // The defaults are added only when the file lacks the column, so the loop below never sends
    // them a second time.
    if (!hasStig)
        f << QStringLiteral("StigID") << QStringLiteral("1");
    if (!fncFieldExists(viza, QStringLiteral("TidIn")))
        f << QStringLiteral("TidIn") << QStringLiteral("00:00"); // old shooters count as in
    // Whether the file has P00 decides the old-name mapping for every column. Names other than
    // point columns pass through fncMapPField unchanged.
    const bool oldPoints = fncFieldExists(viza, QStringLiteral("P00"));
    for (int c = 0; c < viza.columnCount(); ++c) {
        const QVariant value = viza.value(row, c);
        // Null values are not sent.
        if (!value.isValid() || value.isNull())
            continue;
        const QString name = oldPoints ? fncMapPField(viza.columnName(c)) : viza.columnName(c);
        // The comparison ignores case, but the file's own spelling of the name is what gets sent.
        if (!currentColumns.contains(name, Qt::CaseInsensitive)) {
            if (!skipped.contains(name))
                skipped << name;
            continue;
        }
        QString text = transText(value);
        // For example, a 2012 file's Klass 5 goes out as 6.
        if (season2012 && name.compare(QLatin1String("KLASS"), Qt::CaseInsensitive) == 0 &&
            Val(text) == 5)
            text = QStringLiteral("6");
        f << name << text;
    }
    f << QStringLiteral("*END");
    return f;
}
