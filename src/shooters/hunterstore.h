#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Exchange;
class CompetitionDatabase;

// Dropping a change into the database folder. Waiting: kept in this desk's outbox until the
// share takes it.
enum class DropResult { Written, Waiting, NoFileName, WriteFailed };
// Gets a drop-file name and writes the fields. No name: logs noNameLog and gives NoFileName.
// A failed write is logged as "Kunde inte skriva transaktion, fel ..." + writeFailTail and
// shown in a message box: the change exists nowhere, and the operator must not think it saved.
DropResult dropTransaction(Exchange& exchange, const QStringList& fields, const QString& noNameLog,
                           const QString& writeFailTail);

// One shooter row of the local database, as the card shows it.
struct HunterRow {
    long id = 0;
    long startNr = 0;
    long klass = 0;
    QString namn, adress, postnummer, telefon, jaktklubb;
    QString ptotalt;
    QStringList points; // P1 ... P<tieBreakIndex>, empty where a column could not be read
    QString pskilje;
    QVariant tidIn; // invalid when Null
    QVariant tidUt;
};

// The row with that start number on that trail; nothing when there is none or the read failed.
std::optional<HunterRow> fetchHunter(CompetitionDatabase& db, long startNr, long trailId,
                                     int indexSkilje);
// The row with that ID.
std::optional<HunterRow> fetchHunterById(CompetitionDatabase& db, long id, int indexSkilje);
// The row a trail switch loads: the start number bound, the trail written into the statement.
std::optional<HunterRow> fetchTrailCard(CompetitionDatabase& db, long startNr, long trailId,
                                        int indexSkilje);

// The trail after `stig`, past the last trail back to 1.
long nextTrail(long stig, long trailCount);

// "HH:MM" or "HH:MM - HH:MM" from a row's check-in and check-out times; "-" when none is known.
QString timeCaption(const QVariant& tidIn, const QVariant& tidUt);
