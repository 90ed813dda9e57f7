/*
 * Applies one change transaction to an open connection: batchUpdate for "new" and "upd" lists,
 * erase for "del", and incrementCounter for the step of the Trans counter. Each returns 0 or an
 * error number and fills `error`. Field 1 is never run as SQL. parseChangeStatement turns it into
 * a table, a condition and bound numbers, and UpdatableResult opens those rows for editing. No
 * function begins or ends a transaction, so callers can run a change alone or together with its
 * counter step. The only shared state is the test failure number.
 */
#include "data/changeapply.h"

#include "data/changestatement.h"
#include "data/dbquery.h"
#include "data/updatableresult.h"
#include "platform/vbtext.h"

#include <atomic>

namespace {

// 0 means normal work. Any other value is returned by every counter step.
std::atomic<long> s_counterFailure{0};

const QString kEnd = QStringLiteral("*END");

// Every refusal of a field list or statement shape has the number -1.
long refuse(DbError& error, const QString& why) {
    error = makeDbError(-1, why);
    return -1;
}

// Cuts a text to at most `size` characters without splitting a surrogate pair.
QString cutText(const QString& text, int size) {
    // A size of 0 or less means no limit. For example, with size 3, "ab" followed by one emoji is
    // four UTF-16 units. left(3) ends on the high surrogate, so the result is "ab".
    if (size <= 0 || text.size() <= size)
        return text;
    QString cut = text.left(size);
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

std::unique_ptr<UpdatableResult> openChange(DbConnection& connection, const QString& sql,
                                            bool removal, DbError& error, long& result) {
    ChangeStatement statement;
    QString why;
    if (!parseChangeStatement(sql, statement, why)) {
        result = refuse(error, why);
        return nullptr;
    }
    // Only removals may pick a row by ID. A "new" or "upd" change must go through its start number
    // or trail ID.
    if (statement.byId && !removal) {
        result = refuse(
            error,
            QStringLiteral("A row picked by its ID can only be removed: '%1'").arg(sql.left(200)));
        return nullptr;
    }
    auto rows = UpdatableResult::open(connection, statement.table, statement.where,
                                      statement.params, error);
    // When opening fails, `result` carries the error number that the caller returns.
    if (!rows)
        result = error.number;
    return rows;
}

// A new row's own ID that another row already has (a rebuilt competition's row meeting a row
// added meanwhile): storing it would lose the row to the unique index.
bool idTaken(DbConnection& connection, const TableInfo& table, int column, const QString& value) {
    // Only auto-increment columns are checked, and a name that is not in the table (column -1)
    // never counts as taken. A lookup that fails also counts as not taken.
    if (column < 0 || !table.columns[size_t(column)].autoIncrement)
        return false;
    DbError e;
    const auto found = readSnapshot(connection,
                                    QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\"=?1")
                                        .arg(table.name, table.columns[size_t(column)].name),
                                    {Val(value)}, e);
    return found && found->recordCount() > 0;
}

} // namespace

namespace ChangeApply {

long batchUpdate(DbConnection& connection, const QStringList& aFields, DbError& error) {
    const QString kind = aFields.value(0);
    const bool isNew = kind == QLatin1String("new");
    if (!isNew && kind != QLatin1String("upd"))
        return refuse(error,
                      QStringLiteral("Not a \"new\" or \"upd\" change: '%1'").arg(kind.left(50)));
    // kind, statement, pairs of column and value, "*END"
    if (aFields.size() < 3 || aFields.size() % 2 == 0 || aFields.last() != kEnd)
        return refuse(error, QStringLiteral("The change's fields are not pairs closed by *END."));

    long result = -1;
    auto rows = openChange(connection, aFields[1], false, error, result);
    if (!rows)
        return result;
    // A "new" change whose statement finds a row updates that row, so sending the same rebuild row
    // twice does not add a second row.
    const bool added = rows->recordCount() == 0;
    if (added) {
        if (!isNew)
            return refuse(error,
                          QStringLiteral("No row for the \"upd\" change: '%1'").arg(aFields[1]));
        rows->addNew();
        // A new shooter gets Ptotalt " " first. Because pairs are set in order, a Ptotalt pair in
        // the change overwrites it.
        if (aFields[1].contains(QLatin1String("FROM Viza "))) {
            const DbError e = rows->setField(QStringLiteral("Ptotalt"), QStringLiteral(" "));
            if (e.isError()) {
                error = e;
                return e.number;
            }
        }
    }
    const TableInfo& table = rows->table();
    // Pairs start at index 2. The bound i + 1 < size stops before "*END".
    for (int i = 2; i + 1 < aFields.size(); i += 2) {
        const QString& name = aFields[i];
        const QString& value = aFields[i + 1];
        const int column = table.indexOf(name);
        // The pair is skipped, so the engine gives the added row a new ID.
        if (added && idTaken(connection, table, column, value))
            continue; // a fresh ID instead: the same on every computer, as all apply in one order
        DbError e;
        if (column < 0) {
            // The by-name call is kept so that an unknown column comes back as an error and fails
            // the whole change.
            e = rows->setField(name, value); // reports the missing column
        } else if (table.columns[size_t(column)].kind == ColumnKind::Text) {
            // Text longer than the column's size is cut to fit, not refused.
            e = rows->setField(column, cutText(value, table.columns[size_t(column)].size));
        } else {
            e = rows->setField(column, value);
            // A typed column first takes the text as it is. Only on a type mismatch is it tried
            // again as Val(value).
            if (e.number == DbErrorCode::TypeMismatch)
                e = rows->setField(column, Val(value));
        }
        if (e.isError()) {
            error = e;
            return e.number;
        }
    }
    // Nothing is stored until this call. A field error above returns before it.
    const DbError e = rows->update();
    if (e.isError()) {
        error = e;
        return e.number;
    }
    return 0;
}

long erase(DbConnection& connection, const QStringList& aFields, DbError& error) {
    if (aFields.value(0) != QLatin1String("del") || aFields.size() < 2)
        return refuse(error,
                      QStringLiteral("Not a \"del\" change: '%1'").arg(aFields.value(0).left(50)));
    long result = -1;
    auto rows = openChange(connection, aFields[1], true, error, result);
    if (!rows)
        return result;
    // Zero rows and several rows are both refused with -2, so a "del" removes exactly one row or
    // none.
    if (rows->recordCount() != 1) {
        error = makeDbError(-2, QStringLiteral("The \"del\" change picks %1 rows, not one: '%2'")
                                    .arg(rows->recordCount())
                                    .arg(aFields[1]));
        return -2;
    }
    const DbError e = rows->deleteCurrent();
    if (e.isError()) {
        error = e;
        return e.number;
    }
    return 0;
}

long incrementCounter(DbConnection& connection, DbError& error) {
    // The test seam is checked before the database is touched, so a forced failure leaves Trans
    // unchanged.
    if (const long failure = s_counterFailure.load()) {
        error = makeDbError(failure, QStringLiteral("Counter step failed (test)."));
        return failure;
    }
    int changes = 0;
    // Steps only the row with the lowest rowid, so extra Trans rows never take a step.
    const DbError e = connection.run(
        QStringLiteral("UPDATE Trans SET Nr=Nr+1 WHERE rowid=(SELECT min(rowid) FROM Trans)"), {},
        &changes);
    if (e.isError()) {
        error = e;
        return e.number;
    }
    // No row changed means Trans is empty. That is reported with the no-current-record error.
    if (changes != 1) {
        error = makeDbError(DbErrorCode::NoCurrentRecord,
                            QStringLiteral("Either BOF or EOF is True, or the current record has "
                                           "been deleted (table Trans has no row)."));
        return error.number;
    }
    return 0;
}

void setCounterFailure(long errorNumber) {
    s_counterFailure.store(errorNumber);
}

} // namespace ChangeApply
