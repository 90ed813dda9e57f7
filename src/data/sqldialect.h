#pragma once

#include <QString>

// The program writes its SQL in the dialect of its original engine. This turns it into SQLite's:
// "SELECT TOP n ..." becomes "SELECT ... LIMIT n", "DELETE * FROM" becomes "DELETE FROM" and
// DISTINCTROW becomes DISTINCT. Text in quotes and brackets is left alone. LIKE needs no change:
// the engine's like() knows the `*` wildcard itself.
QString translateSql(const QString& sql);
