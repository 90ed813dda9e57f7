#pragma once

#include "data/dbconnection.h"

#include <memory>

// Open connections kept per database file between operations, as the original engine's session
// pooling did: an operation borrows one and gives it back. A kept connection is only reused
// while the file at its path is still the file it has open. releaseFile closes them, which also
// folds the write-ahead log into the file: call it before a database file is moved or deleted.
class DbLease {
public:
    DbLease() = default;
    DbLease(std::unique_ptr<DbConnection> connection, QString key, unsigned long long generation);
    ~DbLease();
    DbLease(DbLease&&) noexcept = default;
    DbLease& operator=(DbLease&&) noexcept = default;

    explicit operator bool() const { return bool(m_connection); }
    DbConnection* operator->() const { return m_connection.get(); }
    DbConnection& operator*() const { return *m_connection; }

private:
    std::unique_ptr<DbConnection> m_connection;
    QString m_key;
    unsigned long long m_generation = 0;
};

namespace DbPool {

// A connection to the database file at path (opened when none is kept).
DbLease acquire(const QString& path, DbError& error);
// Closes the kept connections of that file; connections lent out are closed on return.
void releaseFile(const QString& path);
void releaseAll();

} // namespace DbPool
