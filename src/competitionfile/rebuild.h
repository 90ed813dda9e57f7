#pragma once

#include "data/snapshot.h"

#include <QString>
#include <QStringList>
#include <vector>

// Turning a competition database file's tables into change transactions, so a rebuilt
// competition reaches every computer through the normal numbering and apply path.

// True when the result has a column of that name (without regard to case).
bool fieldExists(const Snapshot& rs, const QString& sField);
// Old files name point columns by station and shot ("P00" ... "P91"): their current names
// ("P1" ... "P20"). Every other name passes unchanged; case matters.
QString mapPointField(const QString& sField);

// A stored value as transaction text ("" for Null).
QString transText(const QVariant& value);

// The trail-settings transaction of row `row` of a file's Stig table. `season2012` is set when
// the row's Datum begins with "2012" (that season numbered its classes one lower from Yngre
// Oldboys on).
QStringList stigTransaction(const Snapshot& stig, int row, bool& season2012);

// The shooter transaction of row `row` of a file's Viza table. Only columns that
// `currentColumns` (the current Viza table's names) has are sent, after the old-name mapping;
// the names left out are added to `skipped` once each.
QStringList vizaTransaction(const Snapshot& viza, int row, bool season2012,
                            const QStringList& currentColumns, QStringList& skipped);

// The names of the current Viza table's columns.
QStringList currentVizaColumns();

// One change of a rebuild, from row `row` (1-based) of the file's table `table`.
struct PlannedChange {
    QStringList fields;
    QString table; // "Stig" or "Viza"
    int row = 0;
    QString startNr; // Viza rows: the row's start number and name as text, for the progress
    QString namn;
    long startNumber = 0; // the start number as a number (0 when there is none)
};

// Every change that rebuilds a competition from a file's tables: the trail settings first, then
// the shooters, each in the table's order. Viza columns the current table lacks are added to
// `skipped` once each.
std::vector<PlannedChange> planRebuild(const Snapshot& stig, const Snapshot& viza,
                                       QStringList& skipped);

// A row the apply step would refuse, and why.
struct RefusedRow {
    QString table;
    int row = 0;
    QString what;   // the row's start number and name, when it has them
    QString reason; // the apply step's error
};

// Tries every change in order on an empty database of the current layout (ChangeTrial) and
// takes the ones the apply step would refuse out of `plan`.
std::vector<RefusedRow> takeRefusedRows(std::vector<PlannedChange>& plan);

// The report of refused rows: the first `shown` rows by table, number and reason, and how
// many there are.
QString refusedRowsReport(const std::vector<RefusedRow>& refused, int shown = 10);
