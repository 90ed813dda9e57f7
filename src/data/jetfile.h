#pragma once

#include "data/dberror.h"
#include "data/snapshot.h"

#include <memory>

// Database files of the old Windows platform (Jet 3 and 4, Access 97 to 2003 ".MDB"), read
// through mdbtools' library, read-only: whole tables as detached results, so a competition kept
// from the old program can be brought back.
namespace JetFile {

// True when the file begins like a Jet (or ACE) database.
bool isJetFile(const QString& path);

// The table named in "SELECT * FROM <table>" (the one form read from such files); empty when
// the statement has another form.
QString wholeTable(const QString& sql);

// Every row of the table, in the file's order, with the columns' names and types. nullptr and
// `error` set when the file or the table cannot be read.
std::unique_ptr<Snapshot> readTable(const QString& path, const QString& table, DbError& error);

} // namespace JetFile
