#pragma once

#include <QString>
#include <QStringList>

// The point rules of a trail type: how many point fields, their limits, and how the total,
// the tie-break ("skilje") and the ranking key are worked out.
struct TrailRules {
    int tieBreakIndex = 20;        // number of point fields; index of the tie-break field
    long maxPointsPerStation = 10; // highest value of one point field
    long maxTieBreakPoints = 200;  // highest tie-break value
    int stationCount = 8;          // stations of the competition

    // "Hagelstig" has two point fields per station; any other type ("Kulstig") four.
    static TrailRules forType(const QString& stigtyp, int antStat);

    int fieldsPerStation() const { return tieBreakIndex / 10; }
    // The point fields in use: pointEdits(0) ... pointEdits(fieldsInUse() - 1).
    int fieldsInUse() const { return fieldsPerStation() * stationCount; }
    long highestTotal() const { return fieldsInUse() * maxPointsPerStation; }
};

// The whole-number value of a field's text ("X", blanks and empty count 0; "150/45" is 150).
long wholeValue(const QString& text);

// A point or tie-break field as it reads after it is left, before the limit is applied.
struct CleanedPoint {
    QString text; // a whole number, "X" or empty
    long value = 0;
};
// Keeps x/X (as "X") and digits; a point field keeps two characters and a lone "0" means 10;
// nothing typed means "X"; a value below 1 stays "X" only when the text is exactly "X".
CleanedPoint cleanPointText(const QString& typed, bool tieBreakField);

struct Totals {
    long total = 0;
    long tieBreak = 0;
};
// The total of the point fields, and the tie-break: the run of full scores from the first
// field on plus the first score that was not full (10, 10, 7, 10 gives 27).
Totals computeTotals(const QStringList& pointFields, long maxPointsPerStation);

// A total typed directly, optionally with its tie-break as "150/45".
struct TotalEntry {
    long total = 0;
    bool hasTieBreak = false;
    long tieBreak = 0;
};
TotalEntry parseTotalEntry(const QString& sumTot);

// The ranking key: total * 422101 + tie-break, from the numeric values of the two texts.
long rankingKey(const QString& sumTot, const QString& tieBreak);

// The texts of the limit messages and of the question before point fields are wiped.
QString pointLimitMessage(long maximum);
QString tieBreakLimitMessage(long maximum);
QString totalLimitMessage(long maximum);
QString deletePointsQuestion();
