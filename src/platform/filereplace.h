#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file that other computers read (counters, start-number answers, the start-card
// layout): the new content goes into a temporary file beside it, which then takes the file's
// name in one step, so a reader anywhere finds the old or the new content, never a mix.
//
// A network share (SMB) and Windows refuse to rename over a file that another computer holds
// open (a sharing error). Such a refusal is tried again for a short while; when it does not
// clear, the old file stays as it was, the temporary file is removed, and the caller, which
// still has the new content, reports the share as not answering and writes it again later.
namespace FileReplace {

struct Result {
    bool ok = false;
    bool refused = false; // the rename was refused all the while (the file is held open)
    int errorCode = 0;    // the platform's error number of the last failure
    QString error;        // its description
    int tries = 0;        // rename attempts made
};

// How long a refused rename is tried again by default.
constexpr int kRetryMs = 1500;

Result replace(const QString& path, const QByteArray& bytes, int retryMs = kRetryMs);

// The rename step alone: `from` takes the name `to` in one step, replacing it, never by copying
// (a copy could be seen half-written). A refusal is tried again as above; when it does not
// clear, both files are still there as they were.
Result rename(const QString& from, const QString& to, int retryMs = kRetryMs);

// Test seam: the next `count` renames onto a file of this name (no folder) are refused as if
// another computer held it open. Empty name = normal work.
void refuseForTest(const QString& fileName, int count);

} // namespace FileReplace
