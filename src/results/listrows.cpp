/*
 * Turns the shown-column flags of ListColumns into the column sets and cell texts of a result
 * list's grid, printout and export. The grid takes its columns in query order from gridColumns,
 * then asks gridCaption, widthTemplate and gridText for each one. Printing uses its own fixed
 * order from printColumns, always led by a place column with source -1, and fills it cell by cell
 * through printCell, which reads the Snapshot row itself. The grid and printing both go through
 * shows(), so a flag that is false hides the column in both; export only trims each value.
 */
#include "results/listrows.h"

#include "data/snapshot.h"
#include "platform/vbtext.h"
#include "results/listquery.h"

using namespace ListQuery;

// Maps each query column to its flag: ColPtotalt follows poang and ColPskilje follows skilje. A
// column without a flag, or one out of range, is hidden.
bool ListColumns::shows(int column) const {
    switch (column) {
    case ColStartNr:
        return startNr;
    case ColKlass:
        return klass;
    case ColNamn:
        return namn;
    case ColAdress:
        return adress;
    case ColPostadress:
        return postadress;
    case ColTelefon:
        return telefon;
    case ColJaktklubb:
        return jaktklubb;
    case ColKval:
        return kval;
    case ColPtotalt:
        return poang;
    case ColPskilje:
        return skilje;
    case ColTidIn:
        return tidIn;
    case ColTidUt:
        return tidUt;
    default:
        return false;
    }
}

QList<int> ListRows::gridColumns(const ListColumns& columns) {
    QList<int> shown;
    // Walks every index from 0 up to ColumnCount, so the grid order is the query order whatever
    // order the flags are declared in.
    for (int c = 0; c < ColumnCount; ++c)
        if (columns.shows(c))
            shown << c;
    return shown;
}

QString ListRows::gridCaption(int column) {
    switch (column) {
    case ColStartNr:
        return QStringLiteral("Startnr");
    case ColPtotalt:
        return QStringLiteral("Poäng");
    case ColPskilje:
        return QStringLiteral("Skilje");
    case ColTidIn:
        return QStringLiteral("Tid In");
    case ColTidUt:
        return QStringLiteral("Tid Ut");
    default:
        // Any other column takes the field name the query gives it.
        return fieldName(column);
    }
}

QString ListRows::widthTemplate(int column) {
    switch (column) {
    case ColStartNr:
        return QStringLiteral("9999 ");
    case ColPtotalt:
    case ColPskilje:
        return QStringLiteral("999 ");
    case ColTidIn:
    case ColTidUt:
        return QStringLiteral("99:99 ");
    default:
        return QString();
    }
}

bool ListRows::isFixedColumn(int column) {
    // Kval has no width template but is still fixed. Every column with a template is fixed; the
    // rest share the remaining width.
    return column == ColKval || !widthTemplate(column).isEmpty();
}

QString ListRows::gridText(int column, const QVariant& value) {
    // A missing or null value shows as an empty cell rather than the conversion of nothing. Kval
    // reads its value as a boolean and shows Yes or No.
    if (!value.isValid() || value.isNull())
        return QString();
    if (column == ColKval)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    return value.toString();
}

QList<ListRows::PrintColumn> ListRows::printColumns(const ListColumns& columns) {
    struct Entry {
        const char* caption;
        int source;
        bool fixed;
    };
    // The print order differs from the query order. Klass and Skilje never print as their own
    // columns; the tie-break only joins the total in printCell.
    static const Entry all[] = {{"Startnr", ColStartNr, true}, {"Namn", ColNamn, false},
                                {"Adress", ColAdress, false},  {"Postadress", ColPostadress, false},
                                {"Tel", ColTelefon, false},    {"Klubb", ColJaktklubb, false},
                                {"Kval", ColKval, true},       {"Poäng", ColPtotalt, true},
                                {"Tid In", ColTidIn, true},    {"Tid Ut", ColTidUt, true}};
    // The place column comes first and prints no query column, hence source -1.
    QList<PrintColumn> printed{{QStringLiteral("Plac"), -1, true}};
    for (const Entry& e : all)
        if (columns.shows(e.source))
            printed.append({QString::fromUtf8(e.caption), e.source, e.fixed});
    return printed;
}

QString ListRows::printCell(const PrintColumn& column, const Snapshot& rows, int row, int place,
                            bool skiljeShown) {
    const QString dash = QStringLiteral("-");
    // The place column prints the place passed in, so 12 gives "12. ".
    if (column.source < 0)
        return QString::number(place) + QStringLiteral(". ");
    const QVariant value = rows.value(row, column.source);
    if (column.source == ColKval)
        return value.toBool() ? QStringLiteral("Ja") : dash;
    const QString text = value.isValid() ? value.toString().trimmed() : QString();
    if (column.source == ColPtotalt) {
        // A total whose Val is below 1 prints as a dash, so no zero total reaches the paper.
        if (Val(text) < 1)
            return dash;
        const QString skilje = rows.value(row, ColPskilje).toString().trimmed();
        // The tie-break is added only when its column is shown and it is above 0. Total 85 with
        // tie-break 7 gives "85 / 7"; with tie-break 0 it gives "85".
        if (skiljeShown && Val(skilje) > 0)
            return text + QStringLiteral(" / ") + skilje;
        return text;
    }
    // Any other empty field prints a dash so that no printed cell is left blank.
    return text.isEmpty() ? dash : text;
}

QString ListRows::exportField(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    // Leading and trailing blanks are dropped, so a stored " " exports as an empty field.
    return value.toString().trimmed();
}
