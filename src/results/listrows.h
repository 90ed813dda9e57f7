#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Snapshot;

// Which columns of a result list are shown, and how a row's values read in the grid, on paper
// and in an exported file. Shared by the list window, printing and export.
struct ListColumns {
    bool startNr = true;
    bool klass = false;
    bool namn = true;
    bool adress = false;
    bool postadress = true;
    bool telefon = false;
    bool jaktklubb = false;
    bool kval = false; // its menu item is inactive: never shown
    bool poang = true;
    bool skilje = false;
    bool tidIn = false;
    bool tidUt = false;

    // Whether the grid shows a query column (ListQuery::Column).
    bool shows(int column) const;
};

namespace ListRows {

// The shown query columns, in grid order (which is query order).
QList<int> gridColumns(const ListColumns& columns);
// The grid's heading of a query column ("Startnr", "Poäng", "Tid In", else the field name).
QString gridCaption(int column);
// Columns of fixed width in the grid, with their width templates ("9999 ", "999 ", "99:99 ");
// empty for a shared text column.
QString widthTemplate(int column);
bool isFixedColumn(int column);
// The text a grid cell shows.
QString gridText(int column, const QVariant& value);

// A printed column: its caption, the query column it prints (-1: the place) and whether it
// is one of the fixed-width columns.
struct PrintColumn {
    QString caption;
    int source;
    bool fixed;
};
QList<PrintColumn> printColumns(const ListColumns& columns);
// A printed cell: "12. " for the place, "Ja"/"-" for Kval, "85 / 7" for a total with a
// tie-break while the tie-break column is shown, "-" for an empty field or a total below 1.
QString printCell(const PrintColumn& column, const Snapshot& rows, int row, int place,
                  bool skiljeShown);

// An exported field: the value without leading and trailing blanks; nothing for a missing one.
QString exportField(const QVariant& value);

} // namespace ListRows
