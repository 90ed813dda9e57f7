/*
 * Reads what the results pages show from the competition database, through one connection set to
 * query only. The connection opens on first use, and is opened again after a failed query or when
 * the file at the path has changed. setDatabase chooses the file, and every query goes through
 * select, which connects, translates the SQL for the database and reads a whole snapshot.
 * competition gathers the club, date, class names and trails with their colours. counts, list and
 * displayClasses read one trail's shooters, and version joins two fields of the Trans table. The
 * place numbers are read once from the program folder and kept for every later list.
 */
#include "web/resultsreader.h"

#include "data/dbconnection.h"
#include "data/dbquery.h"
#include "data/snapshot.h"
#include "data/sqldialect.h"
#include "platform/paths.h"
#include "platform/vbtext.h"
#include "results/listquery.h"
#include "results/listrows.h"
#include "trails/trailsettings.h"

namespace {

// More than the place-number database holds: "TOP n" then gives every number it has.
constexpr int kAllPlaces = 100000;

// A NULL or missing column reads as an empty string rather than an invalid value.
QString textOf(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

} // namespace

// Searches linearly; the returned pointer points into trails and holds only while this info lives
// and its list is unchanged.
const TrailInfo* CompetitionInfo::trail(long stigID) const {
    for (const TrailInfo& t : trails)
        if (t.stigID == stigID)
            return &t;
    return nullptr;
}

ResultsReader::ResultsReader(QString programDir) : m_programDir(std::move(programDir)) {}

ResultsReader::~ResultsReader() = default;

void ResultsReader::setDatabase(const QString& path) {
    // The same file named another way keeps the open connection; a different file drops it, so the
    // next connect opens that file.
    if (samePath(path, m_path))
        return;
    m_path = path;
    m_db.reset();
}

bool ResultsReader::connect() {
    // A connection whose file is no longer the one at the path is dropped and opened anew.
    if (m_db && !m_db->isSameFile())
        m_db.reset();
    if (m_db)
        return true;
    if (m_path.isEmpty())
        return false;
    // On any failure nothing is kept, so the next call starts over from opening the file.
    DbError error;
    auto db = DbConnection::open(m_path, error);
    if (!db)
        return false;
    // This connection serves outside readers: it must never be able to change anything.
    if (db->execOnce(QStringLiteral("PRAGMA query_only=1")).isError())
        return false;
    m_db = std::move(db);
    return true;
}

// Closes the connection; the next select opens it again.
void ResultsReader::letGo() {
    m_db.reset();
}

std::unique_ptr<Snapshot> ResultsReader::select(const QString& sql) {
    if (!connect())
        return nullptr;
    DbError error;
    auto rows = readSnapshot(*m_db, translateSql(sql), {}, error);
    if (!rows)
        m_db.reset(); // opened again on the next request
    return rows;
}

std::optional<QString> ResultsReader::version() {
    // Joins Id and Nr of the first row of Trans; for example, 57 and 3 give 57-3. No row or a
    // failed read gives no version.
    auto rows = select(QStringLiteral("SELECT Id,Nr FROM Trans"));
    if (!rows || rows->recordCount() < 1)
        return std::nullopt;
    return textOf(rows->value(0, 0)) + QLatin1Char('-') + textOf(rows->value(0, 1));
}

CompetitionInfo ResultsReader::competition() {
    CompetitionInfo info;
    info.classNames = TrailSettings::builtInClassNames();
    auto rows = select(QStringLiteral("SELECT * FROM Stig ORDER BY StigID"));
    // Without a readable Stig table the defaults stand: built-in class names, one trail, and no
    // club or date.
    long trails = 1;
    if (rows) {
        for (int r = 0; r < rows->recordCount(); ++r) {
            const long id = ValLong(textOf(rows->value(r, QStringLiteral("StigID"))));
            // Club, date, trail count and class names come only from the row of trail 1.
            if (id != 1)
                continue;
            info.club = textOf(rows->value(r, QStringLiteral("Klubb")));
            info.date = textOf(rows->value(r, QStringLiteral("Datum")));
            const long n = ValLong(textOf(rows->value(r, QStringLiteral("Stigar"))));
            // A trail count outside 1 to 4 is ignored, which leaves one trail.
            if (n >= 1 && n <= 4)
                trails = n;
            // Klass1 to Klass9 replace the built-in names at index 0 to 8; an empty one keeps the
            // built-in name.
            for (int k = 1; k <= 9; ++k) {
                const QString name = textOf(rows->value(r, QStringLiteral("Klass%1").arg(k)));
                if (!name.isEmpty())
                    info.classNames[k - 1] = name;
            }
        }
    }
    const QStringList& colors = TrailSettings::trailColorLiterals();
    for (long id = 1; id <= trails; ++id) {
        TrailInfo t;
        t.stigID = id;
        t.name = TrailSettings::defaultTrailNames().value(int(id - 1));
        // The row with the same StigID replaces the default name with its Vodorave text.
        for (int r = 0; rows && r < rows->recordCount(); ++r)
            if (ValLong(textOf(rows->value(r, QStringLiteral("StigID")))) == id)
                t.name = textOf(rows->value(r, QStringLiteral("Vodorave")));
        // Skips the first two characters of the colour literal and reads the rest as hexadecimal,
        // a BGR value that webColor turns into a web colour.
        const long bgr = colors.value(int(id - 1)).mid(2).toLong(nullptr, 16);
        t.color = TrailSettings::webColor(bgr);
        info.trails << t;
    }
    return info;
}

std::optional<TrailCounts> ResultsReader::counts(long stigID) {
    // Only shooters with a TidIn count; those whose Ptotalt is a single space count also as still
    // on the trail.
    auto rows = select(QStringLiteral("SELECT Klass,COUNT(*),SUM(CASE WHEN Ptotalt=' ' THEN 1 "
                                      "ELSE 0 END) FROM Viza WHERE TidIn<>'' AND StigID=") +
                       NumText(stigID) + QStringLiteral(" GROUP BY Klass"));
    if (!rows)
        return std::nullopt;
    TrailCounts c;
    c.stigID = stigID;
    for (int k = 0; k < ListQuery::kClassCount; ++k)
        c.perClass << 0;
    for (int r = 0; r < rows->recordCount(); ++r) {
        const long klass = ValLong(textOf(rows->value(r, 0)));
        const long n = ValLong(textOf(rows->value(r, 1)));
        // Klass 2 to 10 fill perClass 0 to 8: 5 shooters of Klass 3 set perClass[1] to 5. Other
        // classes count only toward all and onTrail.
        if (klass >= 2 && klass <= 10)
            c.perClass[int(klass - 2)] = n;
        c.all += n;
        c.onTrail += ValLong(textOf(rows->value(r, 2)));
    }
    return c;
}

std::optional<QList<ResultRow>> ResultsReader::list(long stigID, int position,
                                                    const CompetitionInfo& info) {
    auto rows = select(ListQuery::listSql(position, stigID, ListQuery::initialSort(position)));
    // A result whose column count differs from what the list query defines counts as no list.
    if (!rows || rows->columnCount() != ListQuery::ColumnCount)
        return std::nullopt;
    // The place numbers come from the program folder's place-number database, as in the list
    // window (rows past its numbers have none); they never change, so all are read once.
    if (!m_places)
        m_places = ListQuery::placeNumbers(m_programDir, kAllPlaces);
    const ListRows::PrintColumn points{QStringLiteral("Poäng"), ListQuery::ColPtotalt, true};
    QList<ResultRow> out;
    out.reserve(rows->recordCount());
    for (int r = 0; r < rows->recordCount(); ++r) {
        ResultRow row;
        // Places go by row order alone: the r-th row of the sorted list gets the r-th place text.
        if (m_places && r < m_places->size())
            row.place = m_places->at(r);
        row.startNr = textOf(rows->value(r, ListQuery::ColStartNr)).trimmed();
        row.name = textOf(rows->value(r, ListQuery::ColNamn)).trimmed();
        row.club = textOf(rows->value(r, ListQuery::ColJaktklubb)).trimmed();
        const long klass = ValLong(textOf(rows->value(r, ListQuery::ColKlass)));
        // Klass 2 to 10 maps to class names 0 to 8; any other class gives "-".
        row.className = info.classNames.value(int(klass - 2), QStringLiteral("-"));
        // The points text is formatted as ListRows prints the Ptotalt column for the single row r.
        row.points = ListRows::printCell(points, *rows, r, r + 1, true);
        out << row;
    }
    return out;
}

QList<int> ResultsReader::displayClasses(long stigID) {
    // The display's rule: a class is shown when it has shooters with a start number on the
    // trail, whether or not they have started.
    QList<int> classes;
    auto rows = select(QStringLiteral("SELECT DISTINCT Klass FROM Viza WHERE StartNr>0 AND "
                                      "StigID=") +
                       NumText(stigID) + QStringLiteral(" ORDER BY Klass"));
    if (!rows)
        return classes;
    for (int r = 0; r < rows->recordCount(); ++r) {
        const long klass = ValLong(textOf(rows->value(r, 0)));
        // Uses the same mapping as counts: Klass 2 to 10 becomes position 0 to 8, in the query's
        // ascending order, and other classes are dropped.
        if (klass >= 2 && klass <= 10)
            classes << int(klass - 2);
    }
    return classes;
}
