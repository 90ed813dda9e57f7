#pragma once

// The Jet 3 sample database that Debian ships with Free Pascal's database units (a generic
// ODBC example: one table FPdev of eight developers), taken out of the package without
// installing it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Downloads the package into `dir` and unpacks the sample there. The path of testodbc.mdb, or
// the empty text with the reason in `why`.
inline QString fetchJetSample(const QTemporaryDir& dir, QString& why) {
    QProcess apt;
    apt.setWorkingDirectory(dir.path());
    apt.start(QStringLiteral("apt-get"),
              {QStringLiteral("download"), QStringLiteral("fp-units-db-3.2.2")});
    if (!apt.waitForFinished(120000) || apt.exitCode() != 0) {
        why = QStringLiteral("apt-get download fp-units-db-3.2.2 failed (no network or no "
                             "package source?): ") +
              QString::fromLocal8Bit(apt.readAllStandardError()).trimmed();
        return QString();
    }
    const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("*.deb")});
    if (debs.isEmpty()) {
        why = QStringLiteral("apt-get download left no package file");
        return QString();
    }
    const QString unpacked = dir.filePath(QStringLiteral("x"));
    if (QProcess::execute(QStringLiteral("dpkg-deb"),
                          {QStringLiteral("-x"), dir.filePath(debs.first()), unpacked}) != 0) {
        why = QStringLiteral("dpkg-deb -x failed");
        return QString();
    }
    const QString gz =
        unpacked + QStringLiteral("/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz");
    if (QProcess::execute(QStringLiteral("gunzip"), {QStringLiteral("-f"), gz}) != 0) {
        why = QStringLiteral("the package has no testodbc.mdb.gz");
        return QString();
    }
    // Upper-case, as the file dialog's filter expects old competition files.
    const QString mdb = dir.filePath(QStringLiteral("TESTODBC.MDB"));
    QFile::rename(gz.chopped(3), mdb);
    return mdb;
}
