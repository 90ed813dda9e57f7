/*
 * Reads Jet and ACE database files: it checks a file's header, recognises the one statement form
 * these files answer, and reads whole tables. When built with mdbtools, readTable opens the file
 * and loads its catalogue and the named table's columns. It binds one text buffer per column, then
 * turns each fetched row's text into typed values through typeCode and valueOf. Without mdbtools,
 * readTable only reports that the file cannot be read, while the header check and statement
 * recognition still work.
 */
#include "data/jetfile.h"

#include "data/dbconnection.h"

#include <QFile>
#include <QRegularExpression>

#if VIZA_HAS_JET
#ifndef _WIN32
// glib first: mdbtools' header uses its types without including it (on Windows it is built
// without glib and brings its own stand-in).
#include <glib.h>
#endif
#include <mdbtools.h>
#endif

namespace JetFile {

namespace {

DbError failure(const QString& text) {
    return makeDbError(DbErrorCode::EngineFailure, text);
}

#if VIZA_HAS_JET

// mdbtools keeps its own state per open file; one handle per read, closed on every path.
struct Handle {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    std::vector<char*> bound;
    std::vector<int> lengths;
    ~Handle() {
        for (char* b : bound)
            g_free(b);
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
};

// Any mdbtools type not listed, dates included, becomes text; readTable formats dates with the
// pattern it sets.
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

// A Boolean is false only for the text "0". A number that does not parse keeps its text, so "12"
// becomes the integer 12 but "12a" stays a string.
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

#endif

} // namespace

bool isJetFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A Jet or ACE file names its engine in the bytes at offsets 4 to 18. A shorter file, or one
    // that cannot be opened, is not a Jet file.
    const QByteArray head = f.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

// Only a bare whole-table read matches, with optional brackets and semicolon: "select * from
// [Lag];" gives "Lag", while "SELECT Nr FROM Plac" or a name containing a blank gives empty.
QString wholeTable(const QString& sql) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+\[?(\w+)\]?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

#if !VIZA_HAS_JET

std::unique_ptr<Snapshot> readTable(const QString& path, const QString&, DbError& error) {
    error = failure(
        QStringLiteral("The Jet database '%1' cannot be read: this build has no reader for .MDB "
                       "files.")
            .arg(path));
    return nullptr;
}

#else

std::unique_ptr<Snapshot> readTable(const QString& path, const QString& table, DbError& error) {
    Handle h;
    h.mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!h.mdb) {
        error = failure(QStringLiteral("The Jet database '%1' cannot be opened.").arg(path));
        return nullptr;
    }
    // Date and time columns arrive as text in this form, and typeCode keeps them as text.
    mdb_set_date_fmt(h.mdb, "%Y-%m-%d %H:%M:%S");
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
    h.bound.resize(size_t(count), nullptr);
    h.lengths.resize(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
        Snapshot::Column& c = columns[size_t(i)];
        c.name = QString::fromUtf8(col->name);
        c.type = typeCode(col->col_type);
        if (c.type == Snapshot::TypeText)
            c.definedSize = col->col_size;
        // Each column gets a zeroed buffer of the handle's bind size. mdbtools numbers bound
        // columns from 1, hence i + 1, and writes each value's length into lengths.
        h.bound[size_t(i)] = static_cast<char*>(g_malloc0(h.mdb->bind_size));
        mdb_bind_column(h.table, i + 1, h.bound[size_t(i)], &h.lengths[size_t(i)]);
    }
    mdb_rewind_table(h.table);
    std::vector<std::vector<QVariant>> rows;
    while (mdb_fetch_row(h.table)) {
        // Columns skipped below stay invalid QVariants, which Snapshot reads as Null.
        std::vector<QVariant> row(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int length = h.lengths[size_t(i)];
            const int type = columns[size_t(i)].type;
            // mdbtools gives no length for a missing value (a Yes/No column always has one).
            if (length <= 0 && type != Snapshot::TypeBoolean)
                continue;
            // A Boolean's buffer is read up to its terminating zero because no length comes with
            // it; other values use the reported length.
            const QString text = type == Snapshot::TypeBoolean
                                     ? QString::fromUtf8(h.bound[size_t(i)])
                                     : QString::fromUtf8(h.bound[size_t(i)], length);
            row[size_t(i)] = valueOf(text, type);
        }
        rows.push_back(std::move(row));
    }
    return std::make_unique<Snapshot>(std::move(columns), std::move(rows));
}

#endif

} // namespace JetFile
