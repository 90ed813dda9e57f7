#pragma once

#include "data/dberror.h"
#include "data/foreignexchange.h"
#include "data/snapshot.h"

#include <memory>

// Database files of the old Windows platform (Jet 3 and 4, Access 97 to 2003 ".MDB"), read
// through mdbtools' library, read-only: whole tables as detached results, so a competition kept
// from the old program can be brought back. mdbtools does not survive every damaged file: this
// runs only in the reader process (viza-read-foreign), never in the program itself.
namespace JetFile {

// True when the file begins like a Jet (or ACE) database.
bool isJetFile(const QString& path);

// Every row of the table, in the file's order, with the columns' names and types. nullptr and
// `error` set when the file or the table cannot be read; nullptr and `refusal` (with the 1-based
// row in `row`) set when the table has more than `maxRows` rows or a date that is no date.
std::unique_ptr<Snapshot> readTable(const QString& path, const QString& table, int maxRows,
                                    DbError& error, ForeignExchange::Refusal& refusal, int& row);

} // namespace JetFile
