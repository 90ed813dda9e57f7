#include "data/dbconnection.h"

#include "data/swedishorder.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Written into every file we make, so our files can be told from any other SQLite file.
constexpr quint32 kApplicationId = 0x56695A61; // "ViZa"
const char kSqliteMagic[] = "SQLite format 3";
// Once the shared cache, or the statements of any one table, reach this many, they are dropped and
// prepared again on use.
constexpr int kStatementCacheLimit = 200;

// Collation callback: the engine passes UTF-8 bytes with their lengths, and the comparison is left
// to SwedishOrder.
int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return SwedishOrder::compareUtf8(static_cast<const char*>(a), lengthA,
                                     static_cast<const char*>(b), lengthB);
}

// Stands in for LIKE with two or three arguments, and any NULL argument yields NULL. argv[0] is
// the pattern and argv[1] the text, so "x LIKE p" arrives with p first.
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    char32_t escape = 0;
    // A third argument comes from an ESCAPE clause and must be a single character: '\' is
    // accepted, while '' or "ab" raise an error.
    if (argc == 3) {
        const QString e =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                              sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0].unicode();
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int textLength = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(context,
                       SwedishOrder::likeUtf8(pattern, patternLength, text, textLength, escape));
}

// Maps a CHECK constraint name to the number and text the program reports, setting number through
// the reference. The part after the last ':' is the rule, so "Viza.StartNr:range" gives field
// Viza.StartNr and NumericOverflow. An unknown rule gives EngineFailure and names only the column,
// e.g. StartNr.
QString ruleDescription(const QString& constraint, long& number) {
    // "Table.Column:rule" as createTableSql names them.
    const int colon = int(constraint.lastIndexOf(QLatin1Char(':')));
    const QString field = constraint.left(colon);
    const QString rule = constraint.mid(colon + 1);
    const QString column = field.mid(field.indexOf(QLatin1Char('.')) + 1);
    if (rule == QLatin1String("type")) {
        number = DbErrorCode::TypeMismatch;
        return QStringLiteral("Type mismatch: the value for field '%1' is not a number.")
            .arg(field);
    }
    if (rule == QLatin1String("range")) {
        number = DbErrorCode::NumericOverflow;
        return QStringLiteral("Numeric field overflow: the value for field '%1' is out of range.")
            .arg(field);
    }
    if (rule == QLatin1String("size")) {
        number = DbErrorCode::TextTooLong;
        return QStringLiteral("The field is too small to accept the amount of data you attempted "
                              "to add (field '%1').")
            .arg(field);
    }
    if (rule == QLatin1String("empty")) {
        number = DbErrorCode::ZeroLengthText;
        return QStringLiteral("Field '%1' cannot be a zero-length string.").arg(field);
    }
    number = DbErrorCode::EngineFailure;
    return QStringLiteral("Check of field '%1' failed.").arg(column);
}

} // namespace

// Every error built here carries the same source text; callers may prefix it or replace it with
// their own.
DbError makeDbError(long number, const QString& description) {
    DbError e;
    e.number = number;
    e.description = description;
    e.source = QStringLiteral("Viza database engine");
    return e;
}

// Records the file's device and inode at open, for isSameFile to compare with later.
DbConnection::DbConnection(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {
    PlatformFiles::fileIdentity(m_path, m_device, m_inode);
}

// The new column's index is its position before push_back. It is stored under shapeOf of its name
// and under its lower-case name, so a lookup through either map finds the same entry in columns.
void TableInfo::addColumn(const ColumnDef& column) {
    const int i = int(columns.size());
    byShape[shapeOf(column.name)].push_back(i);
    byLowerName.insert(column.name.toLower(), i);
    columns.push_back(column);
}

// Finalizes the insert, update and select statements kept for this table; statements in the shared
// cache are finalized by clearStatements instead.
TableInfo::~TableInfo() {
    for (auto* group : {&inserts, &updates})
        for (sqlite3_stmt* st : std::as_const(*group))
            sqlite3_finalize(st);
    for (sqlite3_stmt* st : std::as_const(selects))
        sqlite3_finalize(st);
}

// The connection's statements and table entries are released before sqlite3_close_v2, which
// otherwise leaves the handle open until every statement is finalized.
DbConnection::~DbConnection() {
    clearStatements();
    m_tables.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Drops the shared cache once it holds kStatementCacheLimit statements, and the whole table cache
// once any one table keeps that many. A caller still holding a TableInfo shared_ptr keeps that
// entry alive.
void DbConnection::trimStatements() {
    if (m_statements.size() >= kStatementCacheLimit)
        clearStatements();
    for (const auto& table : std::as_const(m_tables))
        if (table->inserts.size() + table->updates.size() + table->selects.size() >=
            kStatementCacheLimit) {
            m_tables.clear(); // read again, with fresh statements, on next use
            break;
        }
}

// Prepared with the persistent flag but not cached and without a check for trailing text; the
// caller owns the statement and must finalize it.
sqlite3_stmt* DbConnection::prepareKept(const QString& sql, DbError& error) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        error = errorFor(rc);
        return nullptr;
    }
    return s;
}

void DbConnection::clearStatements() {
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

// Accepts only a file of at least 100 bytes whose header starts with the SQLite magic text and
// carries kApplicationId. A file whose bytes from offset 4 read "Standard Jet DB" or "Standard ACE
// DB" gets its own message. Anything else, including an empty file, is an unrecognized format.
bool DbConnection::recognise(const QString& path, DbError& error) {
    QFile f(path);
    if (!f.exists()) {
        error = makeDbError(DbErrorCode::FileNotFound,
                            QStringLiteral("Could not find file '%1'.").arg(path));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error =
            makeDbError(DbErrorCode::EngineFailure,
                        QStringLiteral("Could not open file '%1': %2").arg(path, f.errorString()));
        return false;
    }
    const QByteArray head = f.read(100);
    // sizeof counts the terminating zero, so all 16 bytes are compared, including the NUL that
    // ends the magic text.
    if (head.size() == 100 && head.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic))) {
        const auto* u = reinterpret_cast<const unsigned char*>(head.constData());
        const quint32 id =
            quint32(u[68]) << 24 | quint32(u[69]) << 16 | quint32(u[70]) << 8 | u[71];
        if (id == kApplicationId)
            return true;
    }
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB") {
        error = makeDbError(DbErrorCode::NotADatabase,
                            QStringLiteral("'%1' is a database file of the original engine, "
                                           "which this program cannot read.")
                                .arg(path));
        return false;
    }
    error = makeDbError(DbErrorCode::NotADatabase,
                        QStringLiteral("Unrecognized database format '%1'.").arg(path));
    return false;
}

std::unique_ptr<DbConnection> DbConnection::openHandle(const QString& path, int flags,
                                                       DbError& error) {
    // The undo record of a statement or savepoint stays in one block of memory up to 1 MB (the
    // engine's default is 64 KB, beyond which it goes to a temporary file, written page by page
    // and kept until the transaction ends). The apply loop runs thousands of files, each in its
    // own savepoint, in one transaction. Engine-wide, so set before the engine's first use: this
    // adapter makes every SQLite call of the program.
    static const bool configured = [] {
        return sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1 << 20) == SQLITE_OK;
    }();
    Q_UNUSED(configured);
    sqlite3* db = nullptr;
    // NOMUTEX is added to every open, so the engine does not lock the handle itself and each
    // DbConnection must be used from one thread at a time.
    const int rc = sqlite3_open_v2(PlatformFiles::sqlitePath(path).constData(), &db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLITE_CANTOPEN maps to InvalidPath; other failures carry the engine's message, read
        // from the handle when one was allocated. The handle is closed either way, because
        // sqlite3_open_v2 can allocate one even when it fails.
        if (rc == SQLITE_CANTOPEN)
            error = makeDbError(DbErrorCode::InvalidPath,
                                QStringLiteral("'%1' is not a valid path, or the file cannot be "
                                               "opened there.")
                                    .arg(path));
        else
            error = makeDbError(DbErrorCode::EngineFailure,
                                QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Extended codes let errorFor tell CHECK, UNIQUE and PRIMARY KEY failures apart. The 2000 ms
    // busy timeout lets a statement wait out another connection's lock before failing as busy.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_create_collation(db, DbSchema::kCollation, SQLITE_UTF8, nullptr, collate);
    // Registering like for both argument counts covers plain LIKE and LIKE ... ESCAPE with the
    // Swedish-aware version.
    for (int args : {2, 3})
        sqlite3_create_function(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                likeFunction, nullptr, nullptr);
    std::unique_ptr<DbConnection> c(new DbConnection(db, path));
    // Checkpoints (which wait for the disk) after about 40 MB of log rather than 4 MB: a change
    // then costs a tenth of the waiting, and the log is folded in on close anyway.
    c->execOnce(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=10000"));
    return c;
}

std::unique_ptr<DbConnection> DbConnection::open(const QString& path, DbError& error) {
    if (!recognise(path, error))
        return nullptr;
    // A file that is not writable is opened read-only, so a write-protected database can still be
    // read.
    const bool writable = QFileInfo(path).isWritable();
    return openHandle(path, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, error);
}

// An in-memory database that recognise never sees; it disappears when the connection closes.
std::unique_ptr<DbConnection> DbConnection::openScratch(DbError& error) {
    return openHandle(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      error);
}

// Read-only and further restricted: defensive mode is on, and schema trust, triggers, views and
// extension loading are off. The settings stop at the first failure, and the connection is then
// refused.
std::unique_ptr<DbConnection> DbConnection::openForeign(const QString& path, DbError& error) {
    if (!recognise(path, error))
        return nullptr;
    auto c = openHandle(path, SQLITE_OPEN_READONLY, error);
    if (!c)
        return nullptr;
    sqlite3* db = c->m_db;
    int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    for (const int off : {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_TRIGGER,
                          SQLITE_DBCONFIG_ENABLE_VIEW, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION})
        if (rc == SQLITE_OK)
            rc = sqlite3_db_config(db, off, 0, nullptr);
    if (rc != SQLITE_OK) {
        error = c->errorFor(rc);
        return nullptr;
    }
    return c;
}

std::unique_ptr<DbConnection> DbConnection::create(const QString& path, const QString& locale,
                                                   DbError& error) {
    Q_UNUSED(locale); // the one order the program uses: Swedish, code page 1252
    if (QFileInfo::exists(path)) {
        error = makeDbError(DbErrorCode::DatabaseExists,
                            QStringLiteral("Database '%1' already exists.").arg(path));
        return nullptr;
    }
    // The containing folder must already exist; none is created here.
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.isDir()) {
        error = makeDbError(DbErrorCode::InvalidPath,
                            QStringLiteral("'%1' is not a valid path. Make sure that the path "
                                           "name is spelled correctly.")
                                .arg(path));
        return nullptr;
    }
    auto c = openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!c)
        return nullptr;
    // The first write makes the file; a failure here means it could not be made.
    DbError e = c->execOnce(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    if (!e.isError()) {
        // journal_mode answers with a row, so it is not an error when it cannot switch.
        e = c->run(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (e.isError()) {
        error = e;
        if (error.number == DbErrorCode::EngineFailure)
            error.number = DbErrorCode::InvalidPath;
        return nullptr;
    }
    // Taken again because the constructor ran before the first write made the file.
    PlatformFiles::fileIdentity(path, c->m_device, c->m_inode);
    return c;
}

// True only while the path still names the opened file: its identity can be read and both device
// and inode match. A file replaced at that path reads as false.
bool DbConnection::isSameFile() const {
    unsigned long long device = 0, inode = 0;
    return PlatformFiles::fileIdentity(m_path, device, inode) && device == m_device &&
           inode == m_inode;
}

// A cached statement is returned as it is, and the cache keeps ownership. Callers reset it after
// use, as run does through StatementReset. The cache key is the exact SQL text.
sqlite3_stmt* DbConnection::prepare(const QString& sql, DbError& error) {
    if (sqlite3_stmt* s = m_statements.value(sql)) {
        return s;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &s, &tail);
    if (rc != SQLITE_OK) {
        error = errorFor(rc);
        return nullptr;
    }
    // One statement only: whatever follows it (but blanks and ';') is refused.
    for (const char* p = tail; p && *p; ++p)
        if (*p != ';' && !QChar::isSpace(uchar(*p))) {
            sqlite3_finalize(s);
            error = makeDbError(DbErrorCode::SyntaxError,
                                QStringLiteral("Characters found after end of SQL statement."));
            return nullptr;
        }
    if (!s) {
        error = makeDbError(DbErrorCode::SyntaxError, QStringLiteral("Empty SQL statement."));
        return nullptr;
    }
    m_statements.insert(sql, s);
    return s;
}

DbError DbConnection::run(const QString& sql, const QVariantList& params, int* changes) {
    DbError error;
    sqlite3_stmt* s = prepare(sql, error);
    if (!s)
        return error;
    StatementReset reset(s);
    int rc = bindValues(s, params);
    if (rc != SQLITE_OK)
        return errorFor(rc);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return errorFor(rc);
    if (changes)
        *changes = sqlite3_changes(m_db);
    return {};
}

// Runs one or more statements, uncached and without parameters. On success the table cache is
// dropped, because the text may have changed the schema.
DbError DbConnection::execOnce(const QString& sql) {
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return errorFor(rc);
    m_tables.clear();
    return {};
}

std::shared_ptr<TableInfo> DbConnection::tableInfo(const QString& table, DbError& error) {
    // Kept under the name as asked and in lower case: the names the program writes are found
    // without making the lower-case text every time.
    if (auto found = m_tables.value(table))
        return found;
    const QString key = table.toLower();
    if (auto found = m_tables.value(key)) {
        m_tables.insert(table, found);
        return found;
    }
    auto info = std::make_shared<TableInfo>();
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT name, type, pk FROM pragma_table_info(?1)";
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        error = errorFor(rc);
        return nullptr;
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ColumnDef c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        c.kind = DbSchema::kindOfDeclaredType(type, &c.size);
        // Counts as auto-increment only when it is key column 1 and its declared type is exactly
        // INTEGER, in any case.
        c.autoIncrement = sqlite3_column_int(s, 2) == 1 &&
                          type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        info->addColumn(c);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        error = errorFor(rc);
        return nullptr;
    }
    if (info->columns.empty()) {
        error = makeDbError(DbErrorCode::MissingTable,
                            QStringLiteral("The database engine cannot find the input table "
                                           "'%1'.")
                                .arg(table));
        return nullptr;
    }
    // Stored under the lower-case name and the name as asked, so either spelling is found on the
    // next call.
    info->name = table;
    m_tables.insert(key, info);
    m_tables.insert(table, info);
    return info;
}

// Reads the extended code and the message from the handle, which hold its latest failure; rc alone
// is used only when there is no handle. CHECK failures go through ruleDescription, UNIQUE and
// PRIMARY KEY failures become DuplicateKey, and plain errors are sorted by their message text.
DbError DbConnection::errorFor(int rc) const {
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
    const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    // "CHECK constraint failed: Viza.Klass:size" becomes TextTooLong for field Viza.Klass.
    if (extended == SQLITE_CONSTRAINT_CHECK) {
        static const QLatin1String prefix("CHECK constraint failed: ");
        long number = 0;
        const QString description = ruleDescription(
            message.startsWith(prefix) ? message.mid(prefix.size()) : message, number);
        return makeDbError(number, description);
    }
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
        return makeDbError(DbErrorCode::DuplicateKey,
                           QStringLiteral("The changes you requested were not successful because "
                                          "they would create duplicate values (%1).")
                               .arg(message));
    // rc & 0xFF strips the extended part, so an extended code still matches its primary code.
    if ((rc & 0xFF) == SQLITE_NOTADB)
        return makeDbError(DbErrorCode::NotADatabase, message);
    if ((rc & 0xFF) == SQLITE_ERROR) {
        if (message.startsWith(QLatin1String("no such table")))
            return makeDbError(DbErrorCode::MissingTable, message);
        if (message.startsWith(QLatin1String("no such column")))
            return makeDbError(DbErrorCode::MissingColumn, message);
        if (message.contains(QLatin1String("syntax error")) ||
            message.startsWith(QLatin1String("incomplete input")))
            return makeDbError(DbErrorCode::SyntaxError, message);
    }
    return makeDbError(DbErrorCode::EngineFailure, message);
}

// Resets and unbinds on scope exit, so a cached statement is ready for its next use and holds no
// earlier parameter.
StatementReset::~StatementReset() {
    if (m_s) {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
}

namespace {

// Binds a value that is not text; false (and rc untouched) for a text.
bool bindNonText(sqlite3_stmt* s, int index, const QVariant& v, int& rc) {
    // An invalid or null QVariant binds as SQL NULL.
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(s, index);
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        rc = sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        rc = sqlite3_bind_int64(s, index, v.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(s, index, qint64(v.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(s, index, v.toDouble());
        return true;
    // Any other type returns false, and the caller binds it as text through toString.
    default:
        return false;
    }
}

// UTF-8, the file's own encoding, with its terminator (length -1): SQLite then uses the text as
// it is, where it would convert UTF-16 or copy an unterminated text again to terminate it.
int bindUtf8(sqlite3_stmt* s, int index, const QByteArray& text, void (*keep)(void*)) {
    // qstrlen stops at the first zero byte. For "ab\0c" it gives 2 against a size of 4, so the
    // length 4 is passed explicitly and the text stays whole.
    const bool embeddedNul = qstrlen(text.constData()) != size_t(text.size());
    return sqlite3_bind_text(s, index, text.constData(), embeddedNul ? int(text.size()) : -1, keep);
}

} // namespace

int bindValue(sqlite3_stmt* s, int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (bindNonText(s, index, v, rc))
        return rc;
    // SQLITE_TRANSIENT makes the engine copy the text, because the temporary array ends with this
    // call.
    return bindUtf8(s, index, v.toString().toUtf8(), SQLITE_TRANSIENT);
}

// Keeps the UTF-8 bytes in texts so SQLITE_STATIC can skip the copy; texts must outlive every step
// that uses these bindings.
int bindValue(sqlite3_stmt* s, int index, const QVariant& v, std::vector<QByteArray>& texts) {
    int rc = SQLITE_OK;
    if (bindNonText(s, index, v, rc))
        return rc;
    texts.push_back(v.toString().toUtf8()); // a moved QByteArray keeps its bytes where they are
    return bindUtf8(s, index, texts.back(), SQLITE_STATIC);
}

// Binds in order, so ?1 takes values[0]. The loop stops at the first failing bind and returns its
// code, and later parameters are not bound by this call.
int bindValues(sqlite3_stmt* s, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const int rc = bindValue(s, i + 1, values[i]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}
