#pragma once

#include <QString>

// What every computer's local database must equal: the folder's numbered files 0..count-1
// replayed in order into a fresh database <dir>/Viza.MDB made with the folder's identity
// (current.trans). Its path, or empty with why not.
QString replayNumberedFiles(const QString& folder, long count, const QString& dir, QString& why);
