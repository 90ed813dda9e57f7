#pragma once

#include <QString>

// The program version as major.minor.revision, written into counter files and new databases.
inline QString programVersion() { return QStringLiteral(VIZA_VERSION); }
