#pragma once

#include <QString>

// Makes the place-number database PlacDB.MDB in the program folder when it is missing: table
// Plac with one column Nr holding 1 to 100. Failures are silent (the lists then show no places).
void ensurePlaceDatabase(const QString& programDir);
