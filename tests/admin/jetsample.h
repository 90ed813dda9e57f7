#pragma once

// The Jet 3 sample database: Free Pascal's ODBC example from Debian's fp-units-db package (one
// table FPdev of eight developers), checked in under tests/fixtures (see its README).

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Copies the checked-in sample into `dir` (tests work on a copy) and returns the copy's path,
// or the empty text with the reason in `why`.
inline QString copyJetSample(const QTemporaryDir& dir, QString& why) {
    const QString source = QStringLiteral(VIZA_JET_SAMPLE);
    // Upper-case, as the file dialog's filter expects old competition files.
    const QString mdb = dir.filePath(QStringLiteral("TESTODBC.MDB"));
    if (!QFile::copy(source, mdb)) {
        why = QStringLiteral("cannot copy ") + source;
        return QString();
    }
    QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
    return mdb;
}
