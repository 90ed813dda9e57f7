/*
 * Builds the change transactions that rebuild a competition from a file's Stig and Viza tables.
 * planRebuild turns each Stig row and then each Viza row into a field list of kind, statement,
 * column and value pairs and "*END". takeRefusedRows then runs the whole plan in order through one
 * ChangeTrial and takes out the rows the apply step would refuse, and refusedRowsReport words them
 * for the user. The trail rows must be planned first, because the season2012 flag they set is
 * passed to every Viza row. transText keeps every value on one line.
 */
#include "competitionfile/rebuild.h"

#include "data/changetrial.h"
#include "data/dbschema.h"
#include "platform/vbtext.h"

// A linear scan with upper-cased names, so "stigid" finds a column named "StigID".
bool fieldExists(const Snapshot& rs, const QString& sField) {
    const QString wanted = sField.toUpper();
    for (int i = 0; i < rs.columnCount(); ++i)
        if (rs.columnName(i).toUpper() == wanted)
            return true;
    return false;
}

QString mapPointField(const QString& sField) {
    // Only three-character names of the form P, digit, 0 or 1 are mapped to 2 × station + shot +
    // 1. For example, "P00" gives P1, "P31" gives P8 and "P91" gives P20. "P35" is not mapped
    // because its last character is neither 0 nor 1, and "p00" is not mapped because the test is
    // case-sensitive.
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
    // An invalid value and a Null both give "", the same text as an empty string.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits in 'g' form, so 0.1 is written "0.1" and not as a long binary
        // expansion.
        return QString::number(value.toDouble(), 'g', 15);
    default: {
        // One line per transaction: a TAB or line break inside a value would split it.
        QString text = value.toString();
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        return text;
    }
    }
}

namespace {

// The row's trail as transaction text. A table without the column, or a row whose StigID is
// Null, means trail 1 (`implied` is then set).
QString trailOf(const Snapshot& s, int row, bool& implied) {
    // `implied` tells the caller that no StigID value will come from the row's own columns.
    const QVariant id = s.value(row, QStringLiteral("StigID"));
    implied = !id.isValid() || id.isNull();
    return implied ? QStringLiteral("1") : transText(id);
}

} // namespace

// The kind is always "new", but the statement picks the trail by its ID. The apply step therefore
// updates a trail that already exists and adds one only when none matches.
QStringList stigTransaction(const Snapshot& stig, int row, bool& season2012) {
    QStringList f{QStringLiteral("new")};
    bool implied = false;
    const QString id = trailOf(stig, row, implied);
    // The ID appears both in the statement and as a StigID pair, so an added row gets the file's
    // trail number. A missing or Null StigID gives "1" in both places.
    f << QStringLiteral("SELECT * FROM Stig WHERE StigID=") + id << QStringLiteral("StigID") << id;
    QStringList columns{QStringLiteral("Hemsida"),  QStringLiteral("Stationer"),
                        QStringLiteral("Stigar"),   QStringLiteral("Vodorave"),
                        QStringLiteral("Datum"),    QStringLiteral("Startkort"),
                        QStringLiteral("AutoPrint")};
    for (int k = 1; k <= 9; ++k)
        columns << QStringLiteral("Klass") + QString::number(k);
    // The trail type too, so a rifle competition does not come back as a shotgun trail.
    columns << QStringLiteral("Stigtyp");
    for (const QString& c : columns) {
        // Columns that an older file lacks are left out, so the trail keeps the apply step's
        // defaults for them.
        if (!fieldExists(stig, c))
            continue;
        const QString value = transText(stig.value(row, c));
        f << c << value;
        // The flag is never reset. One Stig row whose Datum text begins with "2012" marks every
        // later row and every Viza row planned after it.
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
    const bool hasStig = fieldExists(viza, QStringLiteral("StigID"));
    bool impliedTrail = false;
    const QString trail = trailOf(viza, row, impliedTrail);
    // Only a start number whose value is above 0 picks an existing shooter. A missing, Null or
    // zero start number gives the "1=0" statement, which matches nothing, so the row is always
    // added.
    if (fieldExists(viza, QStringLiteral("StartNr")) && startNr.isValid() && !startNr.isNull() &&
        Val(transText(startNr)) > 0) {
        QString sql = QStringLiteral("SELECT * FROM Viza WHERE StartNr=") +
                      NumText(ValLong(transText(startNr)));
        // A file without a StigID column matches on the start number alone. This form is one that
        // the statement parser accepts.
        if (hasStig)
            sql += QStringLiteral(" AND StigID=") + trail;
        f << sql;
    } else {
        f << QStringLiteral("SELECT * FROM Viza WHERE 1=0");
    }
    // A Null or missing StigID is skipped by the column loop below, so trail 1 has to be written
    // here.
    if (impliedTrail)
        f << QStringLiteral("StigID") << QStringLiteral("1");
    if (!fieldExists(viza, QStringLiteral("TidIn")))
        f << QStringLiteral("TidIn") << QStringLiteral("00:00"); // old shooters count as in
    const bool oldPoints = fieldExists(viza, QStringLiteral("P00"));
    for (int c = 0; c < viza.columnCount(); ++c) {
        const QVariant value = viza.value(row, c);
        // Null values are not sent, so an added row keeps the apply step's default for that
        // column.
        if (!value.isValid() || value.isNull())
            continue;
        // In a file that has a P00 column, every column name goes through the point mapping, not
        // only the point columns.
        const QString name = oldPoints ? mapPointField(viza.columnName(c)) : viza.columnName(c);
        // The layout test ignores case, but `skipped` is compared with case. A name that differs
        // only in case from one already listed is therefore added again.
        if (!currentColumns.contains(name, Qt::CaseInsensitive)) {
            if (!skipped.contains(name))
                skipped << name;
            continue;
        }
        QString text = transText(value);
        // In a 2012 file, only class 5 is rewritten, to 6. Other classes pass as they are.
        if (season2012 && name.compare(QLatin1String("KLASS"), Qt::CaseInsensitive) == 0 &&
            Val(text) == 5)
            text = QStringLiteral("6");
        f << name << text;
    }
    f << QStringLiteral("*END");
    return f;
}

std::vector<PlannedChange> planRebuild(const Snapshot& stig, const Snapshot& viza,
                                       QStringList& skipped) {
    std::vector<PlannedChange> plan;
    bool season2012 = false;
    for (int r = 0; r < stig.recordCount(); ++r) {
        PlannedChange c;
        c.fields = stigTransaction(stig, r, season2012);
        c.table = QStringLiteral("Stig");
        // 1-based, so the report names the row as a person counting the table would.
        c.row = r + 1;
        plan.push_back(std::move(c));
    }
    const QStringList current = currentVizaColumns();
    const bool hasStartNr = fieldExists(viza, QStringLiteral("StartNr"));
    for (int r = 0; r < viza.recordCount(); ++r) {
        PlannedChange c;
        c.fields = vizaTransaction(viza, r, season2012, current, skipped);
        c.table = QStringLiteral("Viza");
        c.row = r + 1;
        // Without a StartNr column, `nr` is invalid. startNr and namn still come from transText,
        // and startNumber stays 0.
        const QVariant nr = hasStartNr ? viza.value(r, QStringLiteral("StartNr")) : QVariant();
        c.startNr = transText(nr);
        c.namn = transText(viza.value(r, QStringLiteral("Namn")));
        if (nr.isValid() && !nr.isNull())
            c.startNumber = ValLong(c.startNr);
        plan.push_back(std::move(c));
    }
    return plan;
}

// One trial database serves the whole plan, so each change is tried after all the earlier ones. A
// second row with the same start number and trail therefore meets the first row as existing.
std::vector<RefusedRow> takeRefusedRows(std::vector<PlannedChange>& plan) {
    std::vector<RefusedRow> refused;
    std::vector<PlannedChange> taken;
    // If the trial database could not be set up, every tryChange returns that setup error.
    ChangeTrial trial;
    for (PlannedChange& c : plan) {
        const DbError e = trial.tryChange(c.fields);
        if (!e.isError()) {
            taken.push_back(std::move(c));
            continue;
        }
        QStringList what;
        // The start number and the name, each trimmed and cut to 50 characters, joined by ", ".
        // Parts that are empty are left out.
        for (const QString& part : {c.startNr, c.namn})
            if (!part.trimmed().isEmpty())
                what << part.trimmed().left(50);
        refused.push_back({c.table, c.row, what.join(QStringLiteral(", ")), e.description});
    }
    // The kept changes keep their relative order, which the numbering relies on.
    plan = std::move(taken);
    return refused;
}

QString refusedRowsReport(const std::vector<RefusedRow>& refused, int shown) {
    // For example, 12 refused rows with shown 10 give the header "12 rader…", ten lines and then
    // "... och 2 till.".
    QString text =
        refused.size() == 1
            ? QStringLiteral("1 rad i filen kan inte tas in:\n\n")
            : QStringLiteral("%1 rader i filen kan inte tas in:\n\n").arg(refused.size());
    for (size_t i = 0; i < refused.size() && int(i) < shown; ++i) {
        const RefusedRow& r = refused[i];
        text += QStringLiteral("%1 rad %2").arg(r.table).arg(r.row);
        if (!r.what.isEmpty())
            text += QStringLiteral(" (") + r.what + QLatin1Char(')');
        // The reason is cut to 200 characters so one long error cannot swamp the message.
        text += QStringLiteral(": ") + r.reason.left(200) + QLatin1Char('\n');
    }
    if (int(refused.size()) > shown)
        text += QStringLiteral("... och %1 till.\n").arg(int(refused.size()) - shown);
    return text;
}
