/*
 * Rebuilds the expected database from a folder of transaction files. The identity in current.trans
 * seeds a new database. Then 0.trans through (count-1).trans are applied in order, stopping at the
 * first that cannot be read or applied.
 */
#include "support/replay.h"

#include "data/competitiondatabase.h"

#include <QDir>
#include <QStringList>

QString replayNumberedFiles(const QString& folder, long count, const QString& dir, QString& why) {
    const QString replay = dir + QStringLiteral("/Viza.MDB");
    QDir().mkpath(dir);
    QStringList id;
    CompetitionDatabase().readTransFile(folder + QStringLiteral("/current.trans"),
                                        QStringLiteral("\t"), id);
    NewDatabaseValues v;
    // Fields 1 and 2 of current.trans hold the unique number and the version; missing fields give
    // 0 and an empty string.
    v.uniqueNumber = id.value(1).toLong();
    v.version = id.value(2);
    v.programDir = dir;
    CompetitionDatabase ref(CompetitionDatabase::connectionString(replay));
    if (ref.createDatabase(replay, v) != 0) {
        why = QStringLiteral("cannot make ") + replay;
        return {};
    }
    for (long n = 0; n < count; ++n) {
        const QString file = folder + QStringLiteral("/%1.trans").arg(n);
        QStringList fields;
        if (ref.readTransFile(file, QStringLiteral("\t"), fields) != 0) {
            why = QStringLiteral("cannot read ") + file;
            return {};
        }
        if (ref.applyNumbered(fields).counter != 0) {
            why = QStringLiteral("cannot apply ") + file;
            return {};
        }
    }
    return replay;
}
