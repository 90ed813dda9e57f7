/*
 * Keeps at most two idle connections per database file in one process-wide, mutex-guarded map, and
 * lends them out as DbLease values. acquire reuses a kept connection that still has the same file
 * open, or opens a new one; the lease's destructor rolls back any open transaction and hands the
 * connection back. Each map entry carries a generation number: releaseFile and releaseAll drop
 * entries, so leases issued before then no longer match and close their connection on return.
 * Connections are destroyed only after the lock is released.
 */
#include "data/dbpool.h"

#include "platform/paths.h"

#include <mutex>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kIdlePerFile = 2;

struct Entry {
    std::vector<std::unique_ptr<DbConnection>> idle;
    unsigned long long generation = 0;
};

struct Pool {
    std::mutex mutex;
    std::unordered_map<QString, Entry> files;
    unsigned long long nextGeneration = 1;
};

Pool& pool() {
    static Pool p;
    return p;
}

QString keyOf(const QString& path) {
    return pathKey(path);
}

} // namespace

DbLease::DbLease(std::unique_ptr<DbConnection> connection, QString key,
                 unsigned long long generation)
    : m_connection(std::move(connection)), m_key(std::move(key)), m_generation(generation) {}

DbLease::~DbLease() {
    if (!m_connection)
        return;
    // A connection goes back only in a clean state.
    if (!sqlite3_get_autocommit(m_connection->handle()))
        m_connection->execOnce(QStringLiteral("ROLLBACK"));
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.files.find(m_key);
    // Beyond kIdlePerFile kept connections, or after the entry was dropped or recreated, the
    // connection is not stored and the unique_ptr closes it.
    if (it != p.files.end() && it->second.generation == m_generation &&
        it->second.idle.size() < kIdlePerFile)
        it->second.idle.push_back(std::move(m_connection));
    // otherwise it closes here
}

namespace DbPool {

DbLease acquire(const QString& path, DbError& error) {
    const QString key = keyOf(path);
    Pool& p = pool();
    std::unique_ptr<DbConnection> connection;
    unsigned long long generation = 0;
    std::vector<std::unique_ptr<DbConnection>> stale;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        Entry& e = p.files[key];
        // An entry just created by operator[] has generation 0; it gets a fresh number, so an
        // entry recreated after releaseFile never shares a generation with older leases.
        if (e.generation == 0)
            e.generation = p.nextGeneration++;
        generation = e.generation;
        while (!e.idle.empty() && !connection) {
            std::unique_ptr<DbConnection> c = std::move(e.idle.back());
            e.idle.pop_back();
            if (c->isSameFile())
                connection = std::move(c);
            else
                stale.push_back(std::move(c));
        }
    }
    // Connections whose file was replaced are closed here, outside the lock, so closing them does
    // not hold up other threads.
    stale.clear();
    if (!connection) {
        connection = DbConnection::open(path, error);
        if (!connection)
            return {};
    }
    connection->trimStatements();
    return DbLease(std::move(connection), key, generation);
}

void releaseFile(const QString& path) {
    Pool& p = pool();
    std::vector<std::unique_ptr<DbConnection>> closing;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto it = p.files.find(keyOf(path));
        if (it == p.files.end())
            return;
        // Moving the idle connections into a local lets them close after the lock scope ends.
        closing = std::move(it->second.idle);
        p.files.erase(it); // lent connections carry the old generation and close on return
    }
}

void releaseAll() {
    Pool& p = pool();
    std::unordered_map<QString, Entry> closing;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        closing.swap(p.files);
    }
}

} // namespace DbPool
