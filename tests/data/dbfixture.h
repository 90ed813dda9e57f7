/*
 * Gives each test a newly built competition database in its own temporary folder, plus helpers to
 * add a shooter, read one value, or count rows. The constructor builds the file with
 * createDatabase and stops the whole run with qFatal if that fails, so test bodies can rely on the
 * tables existing. The destructor releases the file before the temporary folder is removed.
 */
#pragma once

#include "data/competitiondatabase.h"

#include <QTemporaryDir>
#include <QTest>

// A fresh competition database in a temporary folder.
struct DbFixture {
    // Declared before path and db because members are initialised in declaration order: path is
    // built from this folder, and db is built from path.
    QTemporaryDir dir;
    QString path;
    CompetitionDatabase db;

    explicit DbFixture(const QString& name = QStringLiteral("Viza.MDB"))
        : path(dir.filePath(name)), db(CompetitionDatabase::connectionString(path)) {
        NewDatabaseValues v;
        v.uniqueNumber = 4711;
        v.version = QStringLiteral("2.1.150");
        v.programDir = dir.path();
        v.datum = QStringLiteral("2024-05-12");
        if (db.createDatabase(path, v) != 0)
            qFatal("test database could not be made");
    }
    ~DbFixture() { CompetitionDatabase::releaseFile(path); }

    // Adds a shooter through a "new" change; returns the result.
    long addShooter(int startNr, int stigId, const QString& namn, int klass = 2) {
        // The select statement names the row by StartNr and StigID. "new" adds a row when none
        // matches and changes the row when one does. The result is 0 on success.
        return db.batchUpdate({QStringLiteral("new"),
                               QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                                   .arg(startNr)
                                   .arg(stigId),
                               QStringLiteral("StartNr"), QString::number(startNr),
                               QStringLiteral("Klass"), QString::number(klass),
                               QStringLiteral("Namn"), namn, QStringLiteral("StigID"),
                               QString::number(stigId), QStringLiteral("*END")});
    }

    QVariant one(const QString& sql) {
        auto s = db.selectRows(sql);
        // The first column of the first row, or an invalid QVariant when selectRows gives nothing.
        return s ? s->value(0, 0) : QVariant();
    }
    int count(const QString& sql) {
        auto s = db.selectRows(sql);
        // Returns -1 when the select fails, so a failed query is not mistaken for zero rows.
        return s ? s->recordCount() : -1;
    }
};
