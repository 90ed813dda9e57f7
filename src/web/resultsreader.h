#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DbConnection;
class Snapshot;

// What the results page may show of one row of a result list: nothing else of a shooter ever
// leaves the program this way (no address, postal address or telephone).
struct ResultRow {
    QString place; // empty past the place numbers the program holds
    QString startNr;
    QString name;
    QString club;
    QString className;
    QString points; // "85 / 7", "85", or "-" for a shooter still out
};

struct TrailInfo {
    long stigID = 1;
    QString name;
    QString color; // "#rrggbb"
};

// The competition as the page heads it.
struct CompetitionInfo {
    QString club; // the organising club
    QString date;
    QStringList classNames; // the nine class names
    QList<TrailInfo> trails;
    const TrailInfo* trail(long stigID) const;
};

// Shooters per class of one trail, as the list window counts its lists.
struct TrailCounts {
    long stigID = 1;
    QList<long> perClass; // nine counts: checked-in shooters of each class
    long onTrail = 0;     // checked in, not finished
    long all = 0;
};

// Reads the result lists of the local database for the results page, through a connection of
// its own that can only read. The lists are the list window's own queries, orders and place
// numbers. Not shared between threads: the page server owns one.
class ResultsReader {
public:
    explicit ResultsReader(QString programDir);
    ~ResultsReader();

    // The database file to read; the connection follows the file when it is replaced.
    void setDatabase(const QString& path);

    // The state of the local database as a short token (its identity and transaction counter):
    // it changes whenever a change is applied. Nothing when the database cannot be read.
    std::optional<QString> version();

    CompetitionInfo competition();
    std::optional<TrailCounts> counts(long stigID);
    // The rows of a list chooser position (a class 0 ... 8, or the shooters still out) on a
    // trail, ranked as the list window ranks them. Nothing when the query failed.
    std::optional<QList<ResultRow>> list(long stigID, int position, const CompetitionInfo& info);
    // The classes the unattended display passes through: those with shooters on the trail.
    QList<int> displayClasses(long stigID);
    // Closes the connection; the next read opens it again.
    void letGo();

private:
    std::unique_ptr<Snapshot> select(const QString& sql);
    bool connect();

    QString m_programDir;
    QString m_path;
    std::unique_ptr<DbConnection> m_db;
    std::unique_ptr<QStringList> m_places;
};
