#pragma once

#include "data/dberror.h"

#include <QString>

// The locale string new databases are made with: Swedish/Finnish order, code page 1252.
inline const QString kDatabaseLocale = QStringLiteral(";LANGID=0x040B;CP=1252;COUNTRY=0");

// Deletes a database file with the engine's side files (its write-ahead log), after closing what
// the engine keeps open on it. True when no file remains.
bool removeDatabaseFile(const QString& path);
