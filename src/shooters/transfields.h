#pragma once

#include "scoring/scorerules.h"

#include <QString>
#include <QStringList>

// The identity part of the registration card as it is saved.
struct HunterCard {
    QString startNr;  // the text of startNumberEdit
    int classPos = 0; // position in the class list; 0 is "-"
    QString namn, adress, postnummer, telefon, jaktklubb;
};

// The scores part of the card as it is saved.
struct ScoreCard {
    QString startNr;         // the text of startNumberEdit
    QStringList pointFields; // pointEdits(0) ... pointEdits(tieBreakIndex - 1)
    QString tieBreak;        // pointEdits(tieBreakIndex)
    QString sumTot;
};

// "SELECT * FROM Viza WHERE StartNr=<n> AND StigID=<trail>": the statement of a shooter's row.
// Built from numbers only.
QString hunterStatement(long startNr, long trailId);

// The fields of the "new" transaction that registers or updates a shooter (and, with
// setTidIn, checks the shooter in at timeHHMM). Empty identity fields are written as "-".
QStringList hunterTransFields(const HunterCard& card, long trailId, bool setTidIn,
                              const QString& timeHHMM);

// The fields of the "new" transaction that saves a shooter's scores. `rules` gives the point
// columns written (fields per station times stations) and the cap of each value.
QStringList scoreTransFields(const ScoreCard& card, long trailId, const TrailRules& rules,
                             const QString& timeHHMM);
