#pragma once

#include "data/dbconnection.h"
#include "data/snapshot.h"

#include <memory>

// Runs one statement (already in SQLite's dialect) and copies its whole result into a detached
// snapshot. A statement that returns no rows (a DELETE) gives a closed, empty snapshot.
std::unique_ptr<Snapshot> readSnapshot(DbConnection& connection, const QString& sql,
                                       const QVariantList& params, DbError& error);
