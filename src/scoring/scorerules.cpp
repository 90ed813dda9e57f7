/*
 * Holds the scoring arithmetic of point entry: the field layout and limits of a trail type, the
 * cleaning of a typed point, the total and tie-break of the point fields, a directly typed total,
 * the ranking key, and the texts of the limit messages. Field values are read through wholeValue,
 * so a field holding "X", blanks or other text counts as whatever ValLong gives.
 */
#include "scoring/scorerules.h"

#include "platform/vbtext.h"

#include <cmath>

TrailRules TrailRules::forType(const QString& stigtyp, int antStat) {
    TrailRules r;
    // Every type other than Hagelstig gets the larger limits: 40 fields, 11 points per field, 440
    // tie-break points.
    if (stigtyp != QLatin1String("Hagelstig")) {
        r.tieBreakIndex = 40;
        r.maxPointsPerStation = 11;
        r.maxTieBreakPoints = 440;
    }
    r.stationCount = antStat;
    return r;
}

long wholeValue(const QString& text) {
    return ValLong(text);
}

CleanedPoint cleanPointText(const QString& typed, bool tieBreakField) {
    QString kept;
    for (const QChar c : typed) {
        if (c == QLatin1Char('x') || c == QLatin1Char('X'))
            kept += QLatin1Char('X');
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            kept += c;
    }
    if (!tieBreakField) {
        // A point field keeps its first two kept characters, and a lone 0 becomes 10, so typing
        // "0" enters ten.
        kept = kept.left(2);
        if (kept == QLatin1String("0"))
            kept = QStringLiteral("10");
    }
    // When nothing is left after filtering, the field reads as X.
    if (kept.isEmpty())
        kept = QStringLiteral("X");
    CleanedPoint out;
    out.value = wholeValue(kept);
    // A value below 1 keeps its text only when that text is X, so "00" becomes empty. Otherwise
    // the text is rebuilt from the value by NumText.
    if (out.value < 1)
        out.text = kept == QLatin1String("X") ? kept : QString();
    else
        out.text = NumText(out.value);
    return out;
}

Totals computeTotals(const QStringList& pointFields, long maxPointsPerStation) {
    Totals t;
    bool inRun = true;
    for (const QString& field : pointFields) {
        const long v = wholeValue(field);
        t.total += v;
        if (inRun) {
            t.tieBreak += v;
            // The run goes on only while each field equals the maximum. The first field below it
            // is still added, then tieBreak stops growing: 10, 10, 7, 10 gives 27 against a total
            // of 37.
            inRun = v == maxPointsPerStation;
        }
    }
    return t;
}

TotalEntry parseTotalEntry(const QString& sumTot) {
    TotalEntry e;
    e.total = wholeValue(sumTot);
    const int slash = sumTot.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        e.hasTieBreak = true;
        // The tie-break is read from after the first slash, while the total comes from the whole
        // text through wholeValue.
        e.tieBreak = wholeValue(sumTot.mid(slash + 1));
    }
    return e;
}

long rankingKey(const QString& sumTot, const QString& tieBreak) {
    // The total is scaled by 422101 and rounded before the tie-break is added, so a tie-break
    // below 422101 only orders shooters with equal totals. Total 150 with tie-break 45 gives
    // 63315195.
    const double key = std::nearbyint(Val(sumTot) * 422101.0) + Val(tieBreak);
    return long(std::llround(key));
}

QString pointLimitMessage(long maximum) {
    return QStringLiteral("Du har matat in ett för högt värde!\n\n"
                          "Tryck OK för att ändra din inmatning till") +
           StrNum(maximum) + QStringLiteral(" eller tryck Avbryt för att mata in värdet på nytt.");
}

QString tieBreakLimitMessage(long maximum) {
    return QStringLiteral("Du har matat in för högt skilje!\n\n"
                          "Tryck OK för att ändra din inmatning till ") +
           NumText(maximum) +
           QStringLiteral(" poäng eller tryck Avbryt för att mata in skiljen på nytt.");
}

QString totalLimitMessage(long maximum) {
    return QStringLiteral("Du har matat in för höga poäng!\n\n"
                          "Tryck OK för att ändra din inmatning till") +
           StrNum(maximum) +
           QStringLiteral(" poäng eller tryck Avbryt för att mata in poängen på nytt.");
}

QString deletePointsQuestion() {
    return QStringLiteral(
        "Alla delpoäng kommer att raderas om du anger poängen direkt. Är detta OK?");
}
