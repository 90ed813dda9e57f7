#pragma once

#include <QString>

// Paths of the database folder. The program writes paths the way a club types them; a path that
// begins with two slashes or two backslashes names a network share (//pc7/JaktDB), reached on
// this machine at <share root>/pc7/JaktDB.

// Joins a folder and a name with the platform's separator (where the original wrote "\").
QString joinPath(const QString& folder, const QString& name);

// True for //server/share and \\server\share.
bool isSharePath(const QString& path);

// The local path to open for a folder path: a share is mapped under shareRoot, any other path
// is returned unchanged (with separators made the platform's own).
QString localPath(const QString& path, const QString& shareRoot);
