/*
 * Holds the fixed layouts of the four tables and turns a layout into SQL: one CREATE TABLE whose
 * columns carry named CHECK constraints for their kind's type and range, and one CREATE INDEX per
 * index. In the other direction, kindOfDeclaredType and typeCode map a column's declared type
 * text, as SQLite reports it, back to a kind and a Snapshot type code for readSnapshot. Each table
 * layout is built once on first use and returned by reference.
 */
#include "data/dbschema.h"

#include "data/snapshot.h"

namespace {

ColumnDef col(const char* name, ColumnKind kind) {
    return {QString::fromLatin1(name), kind};
}
// Text columns made here refuse the empty string unless emptyAllowed is set; NULL is still
// accepted.
ColumnDef text(const QString& name, int size, bool emptyAllowed = false) {
    ColumnDef c{name, ColumnKind::Text};
    c.size = size;
    c.emptyAllowed = emptyAllowed;
    return c;
}

TableDef makeViza() {
    TableDef t{QStringLiteral("Viza"), {}, {}};
    // The auto-increment ID becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT, so new rows get
    // increasing ids.
    ColumnDef id = col("ID", ColumnKind::Long);
    id.autoIncrement = true;
    t.columns = {id,
                 col("StartNr", ColumnKind::Integer),
                 col("Klass", ColumnKind::Integer),
                 text(QStringLiteral("Namn"), 50),
                 text(QStringLiteral("Adress"), 50),
                 text(QStringLiteral("Postnummer"), 50),
                 text(QStringLiteral("Telefon"), 50),
                 text(QStringLiteral("Jaktklubb"), 50),
                 col("Kval", ColumnKind::YesNo),
                 text(QStringLiteral("Ptotalt"), 10)};
    // Appends P1 to P40, each up to three characters; Viza ends with 55 columns.
    for (int i = 1; i <= 40; ++i)
        t.columns.push_back(text(QStringLiteral("P%1").arg(i), 3));
    t.columns.push_back(text(QStringLiteral("Pskilje"), 3));
    t.columns.push_back(col("Plista", ColumnKind::Long));
    t.columns.push_back(text(QStringLiteral("TidIn"), 5, true));
    t.columns.push_back(text(QStringLiteral("TidUt"), 5, true));
    t.columns.push_back(col("StigID", ColumnKind::Long));
    // Only the ID index has both flags set, so it is the only unique index.
    t.indexes = {{QStringLiteral("ID"), QStringLiteral("ID"), true, true},
                 {QStringLiteral("StartNr"), QStringLiteral("StartNr"), false, false},
                 {QStringLiteral("Klass"), QStringLiteral("Klass"), false, false},
                 {QStringLiteral("Namn"), QStringLiteral("Namn"), false, false},
                 {QStringLiteral("Ptotalt"), QStringLiteral("Ptotalt"), false, false},
                 {QStringLiteral("Plista"), QStringLiteral("Plista"), false, false}};
    return t;
}

TableDef makeTrans() {
    return {QStringLiteral("Trans"),
            {col("Nr", ColumnKind::Long), col("Id", ColumnKind::Long),
             text(QStringLiteral("Ver"), 10), col("StartNr", ColumnKind::Long)},
            {}};
}

TableDef makeStig() {
    TableDef t{QStringLiteral("Stig"), {}, {}};
    // Every Stig text column accepts the empty string; with Klass1 to Klass9 and Stigtyp the table
    // has 25 columns.
    t.columns = {
        col("StigID", ColumnKind::Long),           col("Stigar", ColumnKind::Long),
        text(QStringLiteral("Hemsida"), 50, true), col("Stationer", ColumnKind::Integer),
        text(QStringLiteral("Klubb"), 50, true),   text(QStringLiteral("Vodorave"), 50, true),
        text(QStringLiteral("Datum"), 50, true),   col("MargV", ColumnKind::Double),
        col("MargH", ColumnKind::Double),          col("MargT", ColumnKind::Double),
        col("MargB", ColumnKind::Double),          col("FontStrlR", ColumnKind::Integer),
        col("FontStrlT", ColumnKind::Integer),     text(QStringLiteral("Startkort"), 50, true),
        col("AutoPrint", ColumnKind::Integer)};
    for (int i = 1; i <= 9; ++i)
        t.columns.push_back(text(QStringLiteral("Klass%1").arg(i), 50, true));
    t.columns.push_back(col("Stigtyp", ColumnKind::Long));
    return t;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Named as table.column:rule, so SQLite's constraint-failed message names the column and rule; for
// example ("Viza", Namn, "size", ...) gives CONSTRAINT "Viza.Namn:size" CHECK(...).
QString check(const QString& table, const ColumnDef& c, const char* rule, const QString& expr) {
    return QStringLiteral(" CONSTRAINT \"%1.%2:%3\" CHECK(%4)")
        .arg(table, c.name, QString::fromLatin1(rule), expr);
}

QString columnSql(const QString& table, const ColumnDef& c) {
    const QString q = quoted(c.name);
    QString s = q + QLatin1Char(' ');
    switch (c.kind) {
    // Through SQLite's type affinity, text that reads as an integer is stored as one before the
    // CHECKs run, so only values that do not convert fail the typeof test; a NULL passes every
    // CHECK because the comparison yields NULL.
    case ColumnKind::Long:
        // A rowid alias holds only integers, so no CHECK is added.
        if (c.autoIncrement)
            return s + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        s += QStringLiteral("INTEGER");
        s += check(table, c, "type", QStringLiteral("typeof(%1) IN ('integer','null')").arg(q));
        s += check(table, c, "range",
                   QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(q));
        break;
    case ColumnKind::Integer:
        s += QStringLiteral("SMALLINT");
        s += check(table, c, "type", QStringLiteral("typeof(%1) IN ('integer','null')").arg(q));
        s += check(table, c, "range", QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(q));
        break;
    case ColumnKind::Double:
        s += QStringLiteral("DOUBLE");
        s += check(table, c, "type",
                   QStringLiteral("typeof(%1) IN ('real','integer','null')").arg(q));
        break;
    case ColumnKind::YesNo:
        s += QStringLiteral("BOOLEAN");
        s += check(table, c, "type", QStringLiteral("typeof(%1) IN ('integer','null')").arg(q));
        break;
    case ColumnKind::Text:
        // The declared type keeps the size in parentheses, which kindOfDeclaredType reads back;
        // length counts characters, so Namn accepts 50 characters whatever their byte length.
        s += QStringLiteral("TEXT(%1) COLLATE %2")
                 .arg(c.size)
                 .arg(QLatin1String(DbSchema::kCollation));
        s += check(table, c, "size", QStringLiteral("length(%1)<=%2").arg(q).arg(c.size));
        if (!c.emptyAllowed)
            s += check(table, c, "empty", QStringLiteral("%1<>''").arg(q));
        break;
    }
    return s;
}

} // namespace

namespace DbSchema {

const TableDef& viza() {
    // A function-local static is initialised once, even with concurrent first callers, and lives
    // until the program exits.
    static const TableDef t = makeViza();
    return t;
}
const TableDef& trans() {
    static const TableDef t = makeTrans();
    return t;
}
const TableDef& stig() {
    static const TableDef t = makeStig();
    return t;
}
const TableDef& plac() {
    static const TableDef t{QStringLiteral("Plac"), {col("Nr", ColumnKind::Integer)}, {}};
    return t;
}

QString createTableSql(const TableDef& table) {
    QStringList columns;
    for (const ColumnDef& c : table.columns)
        columns << columnSql(table.name, c);
    // For Plac this gives CREATE TABLE "Plac" ("Nr" SMALLINT CONSTRAINT "Plac.Nr:type" CHECK(...)
    // CONSTRAINT "Plac.Nr:range" CHECK(...)).
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

QStringList createIndexSql(const TableDef& table) {
    QStringList out;
    for (const IndexDef& ix : table.indexes)
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(ix.name),
                        quoted(table.name), quoted(ix.column));
    return out;
}

ColumnKind kindOfDeclaredType(const QString& declaredType, int* size) {
    const QString t = declaredType.trimmed().toUpper();
    if (size)
        *size = 0;
    // The tests run in order: SMALLINT must be caught before the general INT test, which would
    // make it Long; for example "smallint" gives Integer, "BIGINT" gives Long and "FLOAT" gives
    // Double.
    if (t.startsWith(QLatin1String("SMALLINT")))
        return ColumnKind::Integer;
    if (t.startsWith(QLatin1String("BOOLEAN")))
        return ColumnKind::YesNo;
    if (t.startsWith(QLatin1String("DOUBLE")) || t.contains(QLatin1String("REAL")) ||
        t.contains(QLatin1String("FLOA")))
        return ColumnKind::Double;
    if (t.contains(QLatin1String("INT")))
        return ColumnKind::Long;
    // The size is the number between the first pair of parentheses: "TEXT(50)" gives 50, while
    // "TEXT" or "CHAR(x)" gives 255; kinds other than text report size 0.
    if (size) {
        const int open = int(t.indexOf(QLatin1Char('(')));
        const int close = int(t.indexOf(QLatin1Char(')'), open + 1));
        bool ok = false;
        const int n = open >= 0 && close > open ? t.mid(open + 1, close - open - 1).toInt(&ok) : 0;
        *size = ok ? n : 255;
    }
    return ColumnKind::Text;
}

// Long columns report TypeInteger and Integer columns TypeSmallInt; the final return covers a
// value outside the listed kinds.
int typeCode(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Long:
        return Snapshot::TypeInteger;
    case ColumnKind::Integer:
        return Snapshot::TypeSmallInt;
    case ColumnKind::Double:
        return Snapshot::TypeDouble;
    case ColumnKind::YesNo:
        return Snapshot::TypeBoolean;
    case ColumnKind::Text:
        return Snapshot::TypeText;
    }
    return Snapshot::TypeText;
}

} // namespace DbSchema
