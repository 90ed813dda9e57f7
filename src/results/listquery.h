#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class CompetitionDatabase;
class Snapshot;

// The result lists of one trail as SQL: which shooters a list kind holds and in which order.
// The list window, printing, export and any other view of the results build their queries
// here, so every one of them ranks the same way. The list order is the rank: a shooter's place
// is the row's position (1, 2, 3, ...), equal ranking keys falling back to name order.
namespace ListQuery {

// Positions of the list chooser: the nine classes first, then these kinds.
enum class Kind { Class, All, OnTrail, Best };
constexpr int kClassCount = 9;
constexpr int kAllPosition = 9;      // "Alla deltagare A-Ö"
constexpr int kOnTrailPosition = 10; // "Skyttar kvar på banan"
constexpr int kBestPosition = 11;    // "Bästa skytt totalt" (debug mode only)

Kind kindOf(int position);
// The stored class number of a class position (position + 2).
inline long classNumber(int position) {
    return position + 2;
}

// The sort a list kind starts with: "Plista DESC" for classes, "Namn" for the two name lists,
// "Jaktklubb" for the debug list.
QString initialSort(int position);

// The sort after a click on the heading of a column with this data field: the direction
// alternates with every click, whatever column is clicked.
QString toggledSort(const QString& sortOrder, const QString& field);

// The ORDER BY terms of a sort: the totals and tie-breaks are text in the database, so they are
// ordered by their numeric value, blanks last, instead of as text ("95" after "100").
QString orderTerms(const QString& sortOrder);

// The list query of a chooser position on a trail; it returns the 34 columns ID ... TidUt.
QString listSql(int position, long stigID, const QString& sortOrder);

// Column positions in every list query.
enum Column {
    ColID = 0,
    ColStartNr = 1,
    ColKlass = 2,
    ColNamn = 3,
    ColAdress = 4,
    ColPostadress = 5,
    ColTelefon = 6,
    ColJaktklubb = 7,
    ColKval = 8,
    ColPtotalt = 9,
    ColP1 = 10,
    ColPskilje = 30,
    ColPlista = 31,
    ColTidIn = 32,
    ColTidUt = 33,
    ColumnCount = 34
};
// The data field of a query column ("Postadress" for column 5).
QString fieldName(int column);

// Runs a list query on the local database: the rows, or nullptr when it failed.
std::unique_ptr<Snapshot> run(CompetitionDatabase& db, const QString& sql);

// The place numbers of a list of n rows, read from the program folder's place-number database
// (1 ... n, at most as many as it holds). Nothing when that database cannot be read.
std::unique_ptr<QStringList> placeNumbers(const QString& programDir, int n);

} // namespace ListQuery
