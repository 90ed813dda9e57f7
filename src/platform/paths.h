#pragma once

#include <QString>

// Paths of the database folder. The program writes paths the way a club types them; a path that
// begins with two slashes or two backslashes names a network share (//pc7/JaktDB), reached on
// this machine at <share root>/pc7/JaktDB.

// Joins a folder and a name with the platform's separator (where the original wrote "\").
QString joinPath(const QString& folder, const QString& name);

// True for //server/share and \\server\share.
bool isSharePath(const QString& path);

// The local path to open for a folder path: on Linux a share is mapped under shareRoot; on
// Windows the system reaches \\server\share itself, so it is used as it is. Any other path is
// returned unchanged (with forward slashes, which Qt takes on both).
QString localPath(const QString& path, const QString& shareRoot);

// A path as a key for telling files apart: absolute and cleaned, and on Windows, whose file
// systems ignore case, folded to lower case.
QString pathKey(const QString& path);

// True when both paths name the same place by the platform's rules (see pathKey).
bool samePath(const QString& a, const QString& b);
