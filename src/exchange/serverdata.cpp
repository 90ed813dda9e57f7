#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/droporder.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/vbtext.h"
#include "platform/version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A requesting computer's name becomes part of a file name in the database folder: it must
// not lead anywhere else, nor hold what no file name may hold.
bool usableComputerName(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

} // namespace

bool Exchange::moveToErr(const QString& path, const QString& fileName) {
    const QString err = dbFile(QStringLiteral("Err"));
    if (QFile::rename(path, joinPath(err, fileName)))
        return true;
    if (QFileInfo::exists(joinPath(err, fileName)))
        return QFile::rename(path, joinPath(err, QStringLiteral("File Exists") +
                                                     StrNum(m_env.secondsSinceMidnight())));
    return false;
}

void Exchange::checkServerData() {
    const QString rw = dbFile(QStringLiteral("RW"));
    QDir dir(rw);
    if (!dir.exists())
        return;
    // Each computer's drops in the order it made them: their names alone would number two
    // changes in reverse across 02:46:40 and midnight.
    QFileInfoList drops =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    sortDrops(drops);
    QStringList names;
    for (const QFileInfo& f : std::as_const(drops))
        names << f.fileName();

    m_answeredRequests.keepOnly(names);

    CompetitionDatabase files(QString(), &m_prompts);
    bool answered = false;
    const QDateTime stalledBefore = m_env.now().addSecs(-60);

    for (const QString& name : names) {
        const QString path = joinPath(rw, name);
        // Only regular files are drops: a FIFO, device or socket could block the server, a
        // link could lead out of the folder.
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile())
            continue;
        const TransactionFile::FirstLine first = TransactionFile::readFirstLine(path);
        if (!first.complete) {
            if (QFileInfo(path).lastModified() < stalledBefore)
                moveToErr(path, name);
            continue; // still being written
        }
        const QStringList fields = first.line.split(SepChar);
        const QString& kind = fields.first();
        if (kind == QLatin1String("req")) {
            const QString computer = fields.value(1);
            if (!usableComputerName(computer)) {
                SaveLog(QStringLiteral("Ogiltigt datornamn i startnrbegäran '") + name +
                        QStringLiteral("' [subChkServerData]"));
                QFile::remove(path);
                continue;
            }
            // A request that cannot be deleted is answered once, not on every pass: each answer
            // spends a start number.
            const QDateTime written = info.lastModified();
            if (m_answeredRequests.contains(name, written))
                continue;
            // The counter after this number is kept before the number goes out: a server
            // stopped between the two would otherwise hand the same number to the next desk.
            const QString counterFile = dbFile(QStringLiteral("current.nr"));
            const bool hadCounter = QFileInfo::exists(counterFile);
            const long kept = files.writeTransFile(
                counterFile, SepChar, {NumText(nextStartNumber + 1), QStringLiteral("*END")});
            if (kept != 0) {
                m_writeNr = true;
                SaveLog(QStringLiteral("Kunde inte skapa 'current.nr', fel ") + NumText(kept) +
                        QStringLiteral(" (") + files.lastError().description +
                        QStringLiteral(") [subChkServerData]"));
                if (TransactionFile::isRefused(files.lastError()))
                    replaceFailed(dbFile(QStringLiteral("current.nr")), files.lastError());
                continue; // the request stays and is answered on a later pass
            }
            const QString answer = dbFile(computer + QStringLiteral(".nr"));
            const long e = files.writeTransFile(answer, SepChar,
                                                {NumText(nextStartNumber), QStringLiteral("*END")});
            // An answer the share refused to put in place (the desk holds the old one open) is
            // written on a later pass: its request stays until then.
            const bool refused = e != 0 && TransactionFile::isRefused(files.lastError());
            const bool deleted = refused || QFile::remove(path);
            if (e == 0) {
                ++nextStartNumber;
                answered = true;
                if (!deleted) {
                    m_answeredRequests.add(name, written);
                    SaveLog(QStringLiteral("Kunde inte radera startnrbegäran '") + name +
                            QStringLiteral("' [subChkServerData]"));
                }
                QFile marker(answer + QStringLiteral(".new"));
                if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    marker.close();
            } else {
                // No number went out: the counter is put back as it was.
                if (hadCounter)
                    CompetitionDatabase().writeTransFile(
                        counterFile, SepChar, {NumText(nextStartNumber), QStringLiteral("*END")});
                else
                    QFile::remove(counterFile);
                SaveLog(QStringLiteral("Kunde inte skapa nr-fil, fel ") + NumText(e) +
                        QStringLiteral(" (") + files.lastError().description +
                        QStringLiteral(") [subChkServerData]"));
                if (refused)
                    replaceFailed(answer, files.lastError());
            }
        } else if (kind == QLatin1String("new") || kind == QLatin1String("upd") ||
                   kind == QLatin1String("del")) {
            // A change with half a column/value pair would fail on every computer: keep it out
            // of the numbered files.
            if (!TransactionFile::pairsComplete(fields)) {
                if (moveToErr(path, name))
                    SaveLog(QStringLiteral("Felaktig transaktion flyttad till Err: '") + name +
                            QStringLiteral("' [subChkServerData]"));
                continue;
            }
            if (QFile::rename(path,
                              dbFile(NumText(currentTransNumber) + QStringLiteral(".trans")))) {
                ++currentTransNumber;
                writesTransFiles = true;
            }
        }
    }

    // A counter that could not be written stays due and is written on the next pass.
    if (answered || m_writeNr) {
        const long e = files.writeTransFile(dbFile(QStringLiteral("current.nr")), SepChar,
                                            {NumText(nextStartNumber), QStringLiteral("*END")});
        m_writeNr = e != 0;
        if (e != 0) {
            SaveLog(QStringLiteral("Kunde inte skapa 'current.nr', fel ") + NumText(e) +
                    QStringLiteral(" (") + files.lastError().description +
                    QStringLiteral(") [subChkServerData]"));
            if (TransactionFile::isRefused(files.lastError()))
                replaceFailed(dbFile(QStringLiteral("current.nr")), files.lastError());
        }
    }
    if (writesTransFiles) {
        const long e = files.writeTransFile(dbFile(QStringLiteral("current.trans")), SepChar,
                                            {NumText(currentTransNumber), NumText(uniqueNumber),
                                             programVersion(), QStringLiteral("*END")});
        if (e != 0) {
            SaveLog(QStringLiteral("Kunde inte skapa 'current.trans', fel ") + NumText(e) +
                    QStringLiteral(" (") + files.lastError().description +
                    QStringLiteral(") [subChkServerData]"));
            if (TransactionFile::isRefused(files.lastError()))
                replaceFailed(dbFile(QStringLiteral("current.trans")), files.lastError());
        }
        writesTransFiles = e != 0;
    }
}

void Exchange::replaceFailed(const QString& file, const DbError& error) {
    // The desks cannot get what they wait for until it clears: shown as lost contact, which
    // the next quick contact check ends.
    m_view.setStatus(HHMM(m_env.now().time()) + QStringLiteral(" Kunde inte ersätta '") + file +
                     QStringLiteral("' (") + error.description + QLatin1Char(')'));
    lostContact = true;
    m_view.showContact(true);
    m_view.setStartNrInterval(kLostCheckMs);
}
