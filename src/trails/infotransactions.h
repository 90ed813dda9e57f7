#pragma once

#include <QList>
#include <QStringList>

class TrailSettings;

// The changes that save the competition settings: one "new" transaction per trail, trail 1
// carrying the competition-wide values. A TAB, CR or LF in a value (a pasted name) becomes one
// blank, so the one-line transaction file stays whole.
QList<QStringList> infoTransFields(const TrailSettings& info);

// A value made fit for a transaction field: every run of TAB, CR and LF becomes one blank.
QString oneLineField(const QString& value);
