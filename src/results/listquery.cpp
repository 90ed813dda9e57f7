/*
 * Builds the list SQL from a fixed SELECT over the Viza table, a WHERE tail chosen by the list
 * kind and an ORDER BY made from the sort text. orderTerms rewrites the numeric fields stored as
 * text so that they sort by value, and every order ends in Namn. run checks that a result has
 * ColumnCount columns. placeNumbers reads place labels from a separate database file in the
 * program folder.
 */
#include "results/listquery.h"

#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "platform/vbtext.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Rows with an empty TidIn are left out of every list. The order of the columns here fixes the
// positions in the Column enum.
const QString kSelect = QStringLiteral(
    "SELECT ID,StartNr,Klass,Namn,Adress,Postnummer as Postadress,Telefon,Jaktklubb,Kval,Ptotalt,"
    "P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P12,P13,P14,P15,P16,P17,P18,P19,P20,Pskilje,Plista,"
    "TidIn,TidUt FROM Viza WHERE TidIn<>''");

// Only these two fields get numeric ordering, and the match ignores case.
bool isNumericText(const QString& field) {
    return field.compare(QLatin1String("Ptotalt"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Pskilje"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Any position not named by a constant, including negative ones and 12 and above, counts as a
// class position.
ListQuery::Kind ListQuery::kindOf(int position) {
    if (position == kAllPosition)
        return Kind::All;
    if (position == kOnTrailPosition)
        return Kind::OnTrail;
    if (position == kBestPosition)
        return Kind::Best;
    return Kind::Class;
}

QString ListQuery::initialSort(int position) {
    switch (kindOf(position)) {
    case Kind::All:
    case Kind::OnTrail:
        return QStringLiteral("Namn");
    case Kind::Best:
        return QStringLiteral("Jaktklubb");
    case Kind::Class:
        break;
    }
    return QStringLiteral("Plista DESC");
}

// Only the direction of the old sort matters. From "Plista DESC", a click on Namn gives "Namn";
// from "Namn", it gives "Namn DESC". Any order with several terms is replaced by a single term.
QString ListQuery::toggledSort(const QString& sortOrder, const QString& field) {
    if (!sortOrder.endsWith(QLatin1String("DESC")))
        return field + QStringLiteral(" DESC");
    return field;
}

// For example, "Ptotalt DESC,Namn" becomes "trim(Ptotalt)='',CAST(trim(Ptotalt) AS REAL)
// DESC,Namn". The first term keeps blank values apart from the rest, whichever direction the
// second term takes.
QString ListQuery::orderTerms(const QString& sortOrder) {
    QStringList terms;
    for (const QString& raw : sortOrder.split(QLatin1Char(','))) {
        const QString term = raw.trimmed();
        // The field is the text before the first space, so a direction word is never part of it.
        const QString field = term.section(QLatin1Char(' '), 0, 0);
        if (!isNumericText(field)) {
            terms << term;
            continue;
        }
        // The direction is matched here in any case, but toggledSort only recognises an upper-case
        // DESC.
        const bool desc = term.endsWith(QLatin1String("DESC"), Qt::CaseInsensitive);
        terms << QStringLiteral("trim(%1)=''").arg(field)
              << QStringLiteral("CAST(trim(%1) AS REAL)%2")
                     .arg(field, desc ? QStringLiteral(" DESC") : QString());
    }
    return terms.join(QLatin1Char(','));
}

QString ListQuery::listSql(int position, long stigID, const QString& sortOrder) {
    const QString sort = sortOrder.isEmpty() ? QStringLiteral("Plista DESC") : sortOrder;
    const QString stig = QStringLiteral(" AND StigID=") + NumText(stigID);
    QString where;
    QString order = orderTerms(sort);
    switch (kindOf(position)) {
    case Kind::Class:
        where = QStringLiteral(" AND Klass=") + NumText(classNumber(position < 0 ? 0 : position)) +
                stig;
        break;
    case Kind::All:
        where = stig;
        break;
    case Kind::OnTrail:
        where = QStringLiteral(" AND Ptotalt=' '") + stig;
        break;
    case Kind::Best:
        // Every finished shooter of the trail, best first within the chosen grouping.
        where = QStringLiteral(" AND Ptotalt<>' '") + stig;
        // Plista DESC ranks the shooters within the chosen grouping, for example "Jaktklubb,Plista
        // DESC,Namn".
        order += QStringLiteral(",Plista DESC");
        break;
    }
    // Namn is always appended as the final tie-break, even when the sort already starts with it.
    return kSelect + where + QStringLiteral(" ORDER BY ") + order + QStringLiteral(",Namn");
}

QString ListQuery::fieldName(int column) {
    static const QStringList fixed = {QStringLiteral("ID"),      QStringLiteral("StartNr"),
                                      QStringLiteral("Klass"),   QStringLiteral("Namn"),
                                      QStringLiteral("Adress"),  QStringLiteral("Postadress"),
                                      QStringLiteral("Telefon"), QStringLiteral("Jaktklubb"),
                                      QStringLiteral("Kval"),    QStringLiteral("Ptotalt")};
    // Columns 0 to 9 come straight from this list. Columns 10 to 29 are P1 to P20, so column 12
    // gives P3. Any other column outside 30 to 33 gives an empty string.
    if (column >= 0 && column < fixed.size())
        return fixed.at(column);
    if (column >= ColP1 && column < ColPskilje)
        return QStringLiteral("P") + QString::number(column - ColP1 + 1);
    switch (column) {
    case ColPskilje:
        return QStringLiteral("Pskilje");
    case ColPlista:
        return QStringLiteral("Plista");
    case ColTidIn:
        return QStringLiteral("TidIn");
    case ColTidUt:
        return QStringLiteral("TidUt");
    default:
        return QString();
    }
}

std::unique_ptr<Snapshot> ListQuery::run(CompetitionDatabase& db, const QString& sql) {
    auto rows = db.selectRows(sql);
    // A result of the wrong width is treated like a failed query, so callers can index rows by the
    // Column positions.
    if (rows && rows->columnCount() != ColumnCount)
        return nullptr;
    return rows;
}

// An n below 1, or a missing file, gives nullptr before any database is opened. TOP n only limits
// the rows, so a file with fewer places returns a shorter list than n.
std::unique_ptr<QStringList> ListQuery::placeNumbers(const QString& programDir, int n) {
    const QString file = QDir(programDir).filePath(QStringLiteral("PlacDB.MDB"));
    if (n < 1 || !QFileInfo::exists(file))
        return nullptr;
    // A separate database object for the place file, apart from the competition's own database.
    CompetitionDatabase db;
    auto rows = db.selectRowsIn(QStringLiteral("SELECT TOP ") + NumText(n) +
                                    QStringLiteral(" Nr FROM Plac ORDER BY Nr;"),
                                file);
    if (!rows)
        return nullptr;
    auto places = std::make_unique<QStringList>();
    // Only the first column, Nr, is read, converted to text.
    for (int r = 0; r < rows->recordCount(); ++r)
        places->append(rows->value(r, 0).toString());
    return places;
}
