#pragma once

#include "data/dberror.h"
#include "data/dbschema.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The columns of one table as the open database declares them, with the statements that change
// its rows kept for reuse.
struct TableInfo {
    TableInfo() = default;
    ~TableInfo();
    TableInfo(const TableInfo&) = delete;
    TableInfo& operator=(const TableInfo&) = delete;

    QString name;
    std::vector<ColumnDef> columns;
    QHash<QString, int> byLowerName;
    // Adds a column (in declared order).
    void addColumn(const ColumnDef& column);
    // The column of that name, as declared or else without regard to case; -1 when there is none.
    int indexOf(const QString& column) const {
        // A change names many columns: the names as declared are found by their length and end
        // characters, without hashing the whole text.
        for (const int i : byShape[shapeOf(column)])
            if (columns[size_t(i)].name == column)
                return i;
        return byLowerName.value(column.toLower(), -1);
    }
    // INSERT and UPDATE statements by the columns they write (bit i = column i), and the keyset
    // selects by their condition.
    QHash<quint64, sqlite3_stmt*> inserts;
    QHash<quint64, sqlite3_stmt*> updates;
    QHash<QString, sqlite3_stmt*> selects;

private:
    static constexpr size_t kShapes = 64;
    static size_t shapeOf(const QString& column) {
        if (column.isEmpty())
            return 0;
        return (size_t(column.size()) * 7 + column.front().unicode() * 3 +
                column.back().unicode()) %
               kShapes;
    }
    std::array<std::vector<int>, kShapes> byShape;
};

// One open database file. Every SQLite call of the program goes through this class and its
// neighbours in this folder. On every connection the Swedish text order and the engine's LIKE
// are registered; changes are written with a write-ahead log and synchronous=NORMAL, so each
// committed change is atomic and survives a crash of the program (a power loss may lose the last
// few commits, never corrupt the file).
class DbConnection {
public:
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens an existing database file; refuses a file that is not one of ours.
    static std::unique_ptr<DbConnection> open(const QString& path, DbError& error);
    // Makes a new database file at path (which must not exist). `locale` is the locale string
    // the program passes (";LANGID=0x040B;CP=1252;COUNTRY=0"); the order it names is the one
    // every connection uses.
    static std::unique_ptr<DbConnection> create(const QString& path, const QString& locale,
                                                DbError& error);
    // An empty database in memory, gone when the connection closes.
    static std::unique_ptr<DbConnection> openScratch(DbError& error);
    // Opens one of our database files that comes from outside, read-only and guarded: the
    // engine's defensive mode, no triggers, views or extensions, and no function of the file's
    // schema runs.
    static std::unique_ptr<DbConnection> openForeign(const QString& path, DbError& error);
    // Whether path names one of our database files (by its first bytes); error says why not.
    static bool recognise(const QString& path, DbError& error);

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // False when the file at path is no longer the one this connection has open.
    bool isSameFile() const;

    // Forgets the kept statements when there are many. Only between operations: no statement
    // of this connection may be in use.
    void trimStatements();

    // A prepared statement, kept for reuse; reset it (StatementReset) when done.
    sqlite3_stmt* prepare(const QString& sql, DbError& error);
    // Runs one statement to its end with bound parameters. Rows it returns are ignored.
    DbError run(const QString& sql, const QVariantList& params = {}, int* changes = nullptr);
    // Runs statements that are not kept for reuse (schema statements).
    DbError execOnce(const QString& sql);

    // The columns of a table, or nullptr with an error when there is no such table.
    std::shared_ptr<TableInfo> tableInfo(const QString& table, DbError& error);
    // A statement prepared on this connection and kept by its caller (nullptr and error when it
    // cannot be prepared).
    sqlite3_stmt* prepareKept(const QString& sql, DbError& error);

    // The error for an SQLite result code on this connection.
    DbError errorFor(int rc) const;

private:
    DbConnection(sqlite3* db, QString path);
    static std::unique_ptr<DbConnection> openHandle(const QString& path, int flags, DbError& error);
    void clearStatements();

    sqlite3* m_db = nullptr;
    QString m_path;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    QHash<QString, sqlite3_stmt*> m_statements;
    QHash<QString, std::shared_ptr<TableInfo>> m_tables;
};

// Resets a prepared statement when it goes out of scope, so it can be reused.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* s) : m_s(s) {}
    ~StatementReset();
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* m_s;
};

// Binds the values to ?1, ?2, ... (an invalid QVariant binds Null).
int bindValues(sqlite3_stmt* s, const QVariantList& values);
int bindValue(sqlite3_stmt* s, int index, const QVariant& value);
// The same without SQLite copying a text: its bytes are kept in `texts`, which must outlive the
// statement's run (until it is reset).
int bindValue(sqlite3_stmt* s, int index, const QVariant& value, std::vector<QByteArray>& texts);

// Errors the adapter makes itself.
DbError makeDbError(long number, const QString& description);
