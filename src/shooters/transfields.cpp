/*
 * Builds the field lists of "new" changes for one Viza row. Each list starts with "new" and a
 * select naming the row, continues with pairs of column name and value, and ends with "*END".
 * hunterTransFields writes the card's identity fields and trail. scoreTransFields writes the
 * total, tie-break, station points and ranking key.
 */
#include "shooters/transfields.h"

#include "platform/vbtext.h"
#include "shooters/textrules.h"

namespace {

QString orDash(const QString& text) {
    // Empty fields are written as "-". Others lose their line breaks, which would split the
    // one-line field.
    return text.isEmpty() ? QStringLiteral("-") : removeLineBreaks(text);
}

} // namespace

QString hunterStatement(long startNr, long trailId) {
    return QStringLiteral("SELECT * FROM Viza WHERE StartNr=") + NumText(startNr) +
           QStringLiteral(" AND StigID=") + NumText(trailId);
}

QStringList hunterTransFields(const HunterCard& card, long trailId, bool setTidIn,
                              const QString& timeHHMM) {
    const long nr = ValLong(card.startNr);
    QStringList f{QStringLiteral("new")};
    // When the start number reads as 0, the select matches no row and no StartNr pair is written.
    if (nr == 0) {
        f << QStringLiteral("SELECT * FROM Viza WHERE 1=0");
    } else {
        f << hunterStatement(nr, trailId) << QStringLiteral("StartNr") << NumText(nr);
    }
    // classPos is the 0-based list entry, and the stored class is one higher, so the "-" entry is
    // class 1.
    f << QStringLiteral("Klass") << NumText(card.classPos + 1);
    f << QStringLiteral("Namn") << orDash(card.namn);
    f << QStringLiteral("Adress") << orDash(card.adress);
    f << QStringLiteral("Postnummer") << orDash(card.postnummer);
    f << QStringLiteral("Telefon") << orDash(card.telefon);
    f << QStringLiteral("Jaktklubb") << orDash(card.jaktklubb);
    f << QStringLiteral("StigID") << NumText(trailId);
    if (setTidIn)
        f << QStringLiteral("TidIn") << timeHHMM;
    f << QStringLiteral("*END");
    return f;
}

QStringList scoreTransFields(const ScoreCard& card, long trailId, const TrailRules& rules,
                             const QString& timeHHMM) {
    QStringList f{QStringLiteral("new"), hunterStatement(ValLong(card.startNr), trailId)};
    // With no total, Ptotalt is a single blank and TidUt an empty string. Otherwise they are the
    // whole value and the given time.
    if (card.sumTot.isEmpty())
        f << QStringLiteral("Ptotalt") << QStringLiteral(" ") << QStringLiteral("TidUt")
          << QString();
    else
        f << QStringLiteral("Ptotalt") << NumText(wholeValue(card.sumTot))
          << QStringLiteral("TidUt") << timeHHMM;
    const long skilje = wholeValue(card.tieBreak);
    // A tie-break below 1 is written as a blank.
    f << QStringLiteral("Pskilje") << (skilje >= 1 ? NumText(skilje) : QStringLiteral(" "));
    const int k = rules.fieldsInUse();
    for (int i = 1; i <= k; ++i) {
        // Fields past the end of the card's list count as empty, so they are written as blanks.
        const QString field = i - 1 < card.pointFields.size() ? card.pointFields[i - 1] : QString();
        const long v = wholeValue(field);
        QString value;
        // A value below 1 becomes a blank, except the text "X", which is kept. Values above the
        // maximum are capped, so 12 with maxPointsPerStation 10 gives 10.
        if (v < 1)
            value = field == QLatin1String("X") ? field : QStringLiteral(" ");
        else
            value = NumText(qMin(v, rules.maxPointsPerStation));
        f << QStringLiteral("P") + QString::number(i) << value;
    }
    f << QStringLiteral("Plista") << NumText(rankingKey(card.sumTot, card.tieBreak));
    f << QStringLiteral("*END");
    return f;
}
