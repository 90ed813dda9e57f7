/*
 * Recognises Jet and ACE database files by their header and reads one whole table through mdbtools
 * into a Snapshot. readTable opens the file, reads its table catalogue, finds the table and its
 * columns, and binds a zero-filled buffer to every column except Date/Time ones. It then fetches
 * rows one by one: bound values come back as text and valueOf converts them to the type typeCode
 * chose, while dates are taken straight from the page buffer and formatted by dateText. A Handle
 * owns every mdbtools resource of one call, so each early return releases them.
 */
#include "foreign/jetfile.h"

#include "data/dbconnection.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <cstring>

// glib first: mdbtools' header uses its types without including it.
#if VIZA_HAS_JET
#ifndef _WIN32
#include <glib.h>
#endif
#include <mdbtools.h>
#endif

namespace JetFile {

// Opens the file only to look at its first 32 bytes, where bytes 4 to 18 must hold one of the two
// engine signatures; a file that cannot be opened, or is too short to hold one, gives false.
bool isJetFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

} // namespace JetFile

#if VIZA_HAS_JET

namespace JetFile {

namespace {

// mdbtools keeps its own state per open file; one handle per read, closed on every path.
struct Handle {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    // One buffer per column, in column order; Date/Time columns keep nullptr here because they are
    // never bound. lengths receives each bound column's length on every fetch.
    std::vector<char*> bound;
    std::vector<int> lengths;
    // Releases in reverse order: column buffers, then the table definition, then the database it
    // came from. Members still null after an early failure are skipped, and g_free of a null
    // buffer does nothing.
    ~Handle() {
        for (char* b : bound)
            g_free(b);
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
};

// Money, float, double and numeric all become double; every type not listed, Date/Time and text
// included, becomes text.
int typeCode(int colType) {
    switch (colType) {
    case MDB_BOOL:
        return Snapshot::TypeBoolean;
    case MDB_BYTE:
    case MDB_INT:
        return Snapshot::TypeSmallInt;
    case MDB_LONGINT:
        return Snapshot::TypeInteger;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return Snapshot::TypeDouble;
    default:
        return Snapshot::TypeText;
    }
}

// A boolean is true for any text but "0". A number that does not parse, such as "12abc" in an
// integer column, is kept as its text rather than dropped.
QVariant valueOf(const QString& text, int type) {
    switch (type) {
    case Snapshot::TypeBoolean:
        return QVariant(text != QLatin1String("0"));
    case Snapshot::TypeSmallInt:
    case Snapshot::TypeInteger: {
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    case Snapshot::TypeDouble: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    default:
        return QVariant(text);
    }
}

// A Date/Time value as the engine stores it (days since 1899-12-30, the fraction the time of
// day, also for days before it), as text; false when it is no date of the years 100 to 9999.
// mdbtools' own conversion turns a NaN into an integer, which is undefined.
bool dateText(double days, QString& text) {
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return false;
    // The whole part counts days and the fraction's size is the time of day, on both sides of the
    // epoch: 1.5 gives 1899-12-31 12:00:00, and -1.25 truncates to -1 with a quarter day, giving
    // 1899-12-29 06:00:00.
    const double whole = std::trunc(days);
    qint64 seconds = qint64(std::llround(std::fabs(days - whole) * 86400.0));
    // A fraction just under one day can round to 86400 seconds, which QTime::addSecs would wrap to
    // midnight of the same date.
    if (seconds >= 86400)
        seconds = 86399;
    const QDateTime at(QDate(1899, 12, 30).addDays(qint64(whole)),
                       QTime(0, 0).addSecs(int(seconds)));
    text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return true;
}

DbError failure(const QString& text) {
    return makeDbError(DbErrorCode::EngineFailure, text);
}

} // namespace

// The outputs are reset first so no stale refusal or row survives, and the Handle exists before
// the first mdbtools call so every return frees what was opened.
std::unique_ptr<Snapshot> readTable(const QString& path, const QString& table, int maxRows,
                                    DbError& error, ForeignExchange::Refusal& refusal, int& row) {
    refusal = ForeignExchange::Refusal::None;
    row = 0;
    Handle h;
    h.mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!h.mdb) {
        error = failure(QStringLiteral("The Jet database '%1' cannot be opened.").arg(path));
        return nullptr;
    }
    if (!mdb_read_catalog(h.mdb, MDB_TABLE)) {
        error =
            failure(QStringLiteral("The Jet database '%1' has no readable catalogue.").arg(path));
        return nullptr;
    }
    QByteArray name = table.toUtf8();
    h.table = mdb_read_table_by_name(h.mdb, name.data(), MDB_TABLE);
    if (!h.table) {
        error = makeDbError(DbErrorCode::ItemNotFound,
                            QStringLiteral("The table '%1' does not exist.").arg(table));
        return nullptr;
    }
    if (!mdb_read_columns(h.table)) {
        error = failure(QStringLiteral("The columns of table '%1' cannot be read.").arg(table));
        return nullptr;
    }
    const int count = int(h.table->num_cols);
    std::vector<Snapshot::Column> columns(static_cast<size_t>(count));
    std::vector<MdbColumn*> cols(static_cast<size_t>(count));
    h.bound.resize(size_t(count), nullptr);
    h.lengths.resize(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
        cols[size_t(i)] = col;
        Snapshot::Column& c = columns[size_t(i)];
        c.name = QString::fromUtf8(col->name);
        c.type = typeCode(col->col_type);
        if (c.type == Snapshot::TypeText)
            c.definedSize = col->col_size;
        // Dates are read from the row's bytes below: mdbtools' conversion is not safe.
        if (col->col_type == MDB_DATETIME)
            continue;
        // Zero-filled, so a Yes/No value, read below up to its NUL, is always terminated. mdbtools
        // numbers columns from 1.
        h.bound[size_t(i)] = static_cast<char*>(g_malloc0(h.mdb->bind_size));
        mdb_bind_column(h.table, i + 1, h.bound[size_t(i)], &h.lengths[size_t(i)]);
    }
    mdb_rewind_table(h.table);
    std::vector<std::vector<QVariant>> rows;
    while (mdb_fetch_row(h.table)) {
        // Checked when one more row is fetched, so exactly maxRows rows pass: with maxRows 2 the
        // third fetch finds two rows stored and refuses the table.
        if (int(rows.size()) >= maxRows) {
            refusal = ForeignExchange::Refusal::TooManyRows;
            return nullptr;
        }
        std::vector<QVariant> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const MdbColumn* col = cols[size_t(i)];
            if (col->col_type == MDB_DATETIME) {
                const int start = col->cur_value_start;
                if (col->cur_value_len == 0)
                    continue; // Null
                double days = 0;
                QString text;
                // The stored date is an 8-byte double in the current page; it is copied only when
                // its length is 8 and its start leaves 8 bytes inside pg_buf, and then dateText
                // decides. Any failure refuses the table, naming the 1-based row being read, one
                // past the rows already stored.
                if (col->cur_value_len != 8 || start < 0 || start > int(sizeof h.mdb->pg_buf) - 8 ||
                    (std::memcpy(&days, h.mdb->pg_buf + start, 8), !dateText(days, text))) {
                    refusal = ForeignExchange::Refusal::BadDate;
                    row = int(rows.size()) + 1;
                    return nullptr;
                }
                values[size_t(i)] = QVariant(text);
                continue;
            }
            const int length = h.lengths[size_t(i)];
            const int type = columns[size_t(i)].type;
            // mdbtools gives no length for a missing value (a Yes/No column always has one).
            if (length <= 0 && type != Snapshot::TypeBoolean)
                continue;
            const QString text = type == Snapshot::TypeBoolean
                                     ? QString::fromUtf8(h.bound[size_t(i)])
                                     : QString::fromUtf8(h.bound[size_t(i)], length);
            values[size_t(i)] = valueOf(text, type);
        }
        rows.push_back(std::move(values));
    }
    return std::make_unique<Snapshot>(std::move(columns), std::move(rows));
}

} // namespace JetFile

#else

// A build without mdbtools (Windows, when its tool chain has none) still knows such a file,
// and refuses it with a clear reason.
namespace JetFile {

// The same outputs as the mdbtools reader: no refusal, row 0, and an engine failure naming the
// file.
std::unique_ptr<Snapshot> readTable(const QString& path, const QString&, int, DbError& error,
                                    ForeignExchange::Refusal& refusal, int& row) {
    refusal = ForeignExchange::Refusal::None;
    row = 0;
    error = makeDbError(DbErrorCode::EngineFailure,
                        QStringLiteral("The Jet database '%1' cannot be read: this build has no "
                                       "reader for .MDB files.")
                            .arg(path));
    return nullptr;
}

} // namespace JetFile

#endif
