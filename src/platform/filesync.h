#pragma once

#include <QString>
#include <QStringList>

// Making written files durable in one step for a whole group, rather than one sync per file.

// Makes the contents of the given files (all in one folder's file system) durable. Where the
// platform can flush a whole file system at once this is one call on `folder`; elsewhere each
// file is flushed. False when a flush failed.
bool syncFiles(const QString& folder, const QStringList& paths);

// Makes the folder's entries (names made, renamed or removed in it) durable where the platform
// allows it; true where it has nothing to do.
bool syncFolder(const QString& folder);
