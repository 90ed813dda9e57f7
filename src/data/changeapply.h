#pragma once

#include "data/dbconnection.h"

#include <QStringList>

// The change operations on an open connection, so they can run alone or inside one transaction
// with the counter step. Results as CompetitionDatabase reports them.
namespace ChangeApply {

// A "new" or "upd" change: 0, -1 (wrong kind, "upd" without a row, refused statement or field
// list) or the error number; `error` describes every non-zero result.
long batchUpdate(DbConnection& connection, const QStringList& aFields, DbError& error);
// A "del" change: 0, -1 (not "del", refused statement, not a shooter, or fields other than the
// statement and "*END"), -2 (not exactly one row), or the error number.
long erase(DbConnection& connection, const QStringList& aFields, DbError& error);
// Trans.Nr + 1 in the first Trans row: 0 or the error number.
long incrementCounter(DbConnection& connection, DbError& error);

// Test seam: makes every counter step fail with this error number (0 = normal work).
void setCounterFailure(long errorNumber);

} // namespace ChangeApply
