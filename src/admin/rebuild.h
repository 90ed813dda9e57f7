#pragma once

#include "data/snapshot.h"

#include <QString>
#include <QStringList>

// Turning a competition database file's tables into change transactions, so a rebuilt
// competition reaches every computer through the normal numbering and apply path.

// True when the result has a column of that name (without regard to case).
bool fncFieldExists(const Snapshot& rs, const QString& sField);
// Old files name point columns by station and shot ("P00" ... "P91"): their current names
// ("P1" ... "P20"). Every other name passes unchanged; case matters.
QString fncMapPField(const QString& sField);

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
