#pragma once

#include "data/foreignexchange.h"

#include <QString>
#include <QStringList>

// A competition file from outside (a .MDB of the old Windows program, or a file in our own
// format from another computer or a USB stick) is read in a process of its own: the reader
// program viza-read-foreign, installed beside the program. It runs with limits on time, memory
// and output, and what it hands back is parsed strictly, so a file that crashes, hangs or
// exhausts the reader changes nothing here. Its error output never reaches ours.
namespace ForeignReader {

struct Limits {
    int seconds = 30;                  // wall clock; then the reader is killed
    int cpuSeconds = 20;               // processor time of the reader
    qint64 memoryBytes = 1024LL << 20; // the reader's address space
    qint64 outputBytes = 64LL << 20;   // each of its standard output and error output
    int maxRows = 100000;              // per table
};

struct Result {
    bool ok = false;
    QString failure; // when not ok: why, short and in Swedish, for "Filen kan inte läsas: ..."
    QString detail;  // for the log: what the reader wrote on its error output, or what was wrong
    ForeignExchange::Reply reply; // when ok
};

Result read(const QString& file, const QStringList& tables, const Limits& limits = Limits());

// The reader program: the one beside the running program unless one is set (tests, whose
// executables live elsewhere).
QString program();
void setProgram(const QString& path);

} // namespace ForeignReader
