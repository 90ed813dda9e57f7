#pragma once

#include <QString>

// The program writes its SQL in the dialect of its original engine. This turns it into SQLite's:
// "SELECT TOP n ..." becomes "SELECT ... LIMIT n", "DELETE * FROM" becomes "DELETE FROM" and
// DISTINCTROW becomes DISTINCT. Text in quotes and brackets is left alone. LIKE needs no change:
// the engine's like() knows the `*` wildcard itself.
//
// LIMIT n returns exactly n rows, where the original engine's TOP n with an ORDER BY also
// returned the rows tied with the n-th. No query of the program depends on that: its only TOP
// reads the place numbers of PlacDB.MDB (1 to 100, no two alike). A new TOP over values that
// can tie must not rely on the ties.
QString translateSql(const QString& sql);
