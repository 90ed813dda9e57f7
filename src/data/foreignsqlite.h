#pragma once

#include "data/foreignexchange.h"

#include <QStringList>

// The reader process's side for a competition file in our own format that comes from outside:
// the file opened read-only and guarded (DbConnection::openForeign), each asked name required to
// be an ordinary table, and every statement held to a row and time limit.
namespace ForeignSqlite {

// Fills `reply` with the asked tables of the file: a table the file lacks, or a file that is
// not one of ours, is reported missing; a view, too many rows or too long a run refuse the file.
void readTables(const QString& path, const QStringList& tables, int maxRows, int seconds,
                ForeignExchange::Reply& reply);

} // namespace ForeignSqlite
