#pragma once

#include <QString>
#include <QtGlobal>

class QProcess;

// Limits the system itself puts on a helper process the program starts (the reader of files
// from outside), so a process gone wrong is stopped without our help, and the end of such a
// process with the one that started it.
namespace ProcessLimits {

struct Limits {
    int cpuSeconds = 0;     // its processor time; 0: none
    qint64 memoryBytes = 0; // its address space (Linux) or committed memory (Windows); 0: none
    qint64 fileBytes = 0;   // any file it writes (Linux only: the caller watches sizes); 0: none
};

// Called before process.start(). Linux sets the limits in the child between fork and exec (and
// no core dumps). Windows creates the child suspended, puts it into a job object with the
// limits, and only then lets it run, so nothing the child starts escapes them; the job ends
// every process in it when it is closed: with the QProcess, or with our own process, however
// that ends.
void apply(QProcess& process, const Limits& limits);

enum class Stop { None, Time, Output, Memory };

// For a process that ended otherwise than with exit code 0: the limit that stopped it, where
// the system tells.
Stop stoppedBy(const QProcess& process);

// How a process that crashed ended, for a message: "signal 11", "0xC0000005".
QString crashName(const QProcess& process);

} // namespace ProcessLimits
