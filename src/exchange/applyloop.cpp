#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QFileInfo>
#include <cmath>

namespace {
const QString kTag = QStringLiteral(" [TimerWriteDB.Timer]");
} // namespace

void Exchange::onApplyTick() {
    if (!databaseOk && waitForServer && !isServer)
        retryLoad();
    if (!databaseOk || lostContact)
        return;
    m_view.setTimerCaption(ExchangeView::TimerFrame::WriteDB,
                           QStringLiteral("-> TimerWriteDB_Timer"));
    m_view.refreshDebugStatus();
    applyNumberedFiles();
    m_view.setTimerCaption(ExchangeView::TimerFrame::WriteDB, QString());
    m_view.refreshDebugStatus();
}

void Exchange::applyNumberedFiles() {
    if (isServer)
        checkServerData();

    const QString dir = dbDir(); // once per tick: it reads the settings store
    const QString currentTrans = joinPath(dir, QStringLiteral("current.trans"));
    const bool desk = usesOutbox();
    if (!desk && !QFileInfo::exists(currentTrans)) {
        m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Kan inte läsa: ") + currentTrans);
        return;
    }
    // A reachable but unreadable numbered file is tried again after a pause, not every tick.
    if (desk && m_nextReadRetry >= 0 && m_env.secondsSinceMidnight() < m_nextReadRetry &&
        m_env.secondsSinceMidnight() > m_nextReadRetry - 60)
        return;
    CompetitionDatabase database = db();
    QStringList fields;
    DbError readError;
    bool unreachable = false;
    if (readShareTrans(currentTrans, fields, readError, unreachable) != 0) {
        if (desk) {
            m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Kan inte läsa: ") + currentTrans);
            // A share that has not answered yet is judged by the contact tick (over 5 s).
            QString why;
            if (!unreachable && !shareReachable(&why) && why != kNoAnswer)
                setContact(true, why);
        }
        return;
    }
    long folderCounter = 0;
    long folderId = 0;
    if (!currentTransNumbers(fields, folderCounter, folderId, kTag))
        return;

    if (folderId != uniqueNumber)
        forgetLateReads();
    // Only a reset changes the identity: a desk rebuilds whenever it sees another one, also when
    // the server has already numbered files of the new competition.
    if (folderId != uniqueNumber && !isServer) {
        SaveLog(QStringLiteral("Databasen nollställd på servern. Skapar nu en ny MDB-fil.") + kTag);
        // loadDatabaseFolder moves the database aside itself, once the new one could be made.
        loadDatabaseFolder();
        return;
    }

    const auto trans = database.selectRows(QStringLiteral("SELECT Nr FROM Trans"));
    if (!trans || !trans->isOpen() || trans->recordCount() == 0)
        return;
    long local = ValLong(trans->value(0, QStringLiteral("Nr")).toString());

    const double deadline = std::round(m_env.secondsSinceMidnight() + 5);
    // The files of this tick share one database transaction; it is committed before anything
    // else touches the database, and whatever is not committed is replayed from Trans.Nr.
    CompetitionDatabase::ApplyBatch batch(database);
    bool applied = false; // a change went into the batch since the last commit
    auto commitRun = [&] {
        const long r = batch.commit();
        if (r == 0) {
            if (applied)
                m_view.changesApplied();
            applied = false;
            return true;
        }
        // None of the run's counter steps were kept: its files are applied again from Trans.Nr.
        counterFailed(r, batch.lastError().description);
        return false;
    };
    // The clock (each reading looks up the time zone) is read every 16 files, not for each.
    unsigned sinceClock = 0;
    auto inTime = [&] {
        return (sinceClock++ % 16) != 0 || m_env.secondsSinceMidnight() < deadline;
    };
    long readAhead = local; // the files before this one have been asked for in one share call
    while (local < folderCounter && inTime()) {
        if (desk && local >= readAhead) {
            readAhead = qMin(local + kReadAhead, folderCounter);
            // When it does not answer in time the file is asked for alone, as before (a share
            // thread still busy with it refuses at once, so the window does not wait twice).
            readAheadShareTrans(dir, local, readAhead);
        }
        fields.clear();
        const QString file = joinPath(dir, NumText(local) + QStringLiteral(".trans"));
        const long r = readShareTrans(file, fields, readError, unreachable);
        if (r != 0) {
            if (!commitRun())
                return;
            // A file the share does not hand over because the share is away is not a broken
            // file: it is read again once contact is back, and never skipped for it.
            QString why;
            if (desk && (unreachable || !shareReachable(&why))) {
                if (!unreachable && why != kNoAnswer)
                    setContact(true, why);
                return;
            }
            // Only a file read to its end and found broken may be skipped: one that cannot be
            // opened or read (an SMB client can fail opens with EIO for a while) holds a change
            // this database must not lose. It is waited for.
            if (!TransactionFile::isMalformed(readError)) {
                waitForUnreadable(file, r, readError);
                return;
            }
            m_unreadableFile.clear();
            failedRead(database, file, r, readError); // its counter step runs on its own connection
            return;
        }
        m_unreadableFile.clear();
        m_nextReadRetry = -1;
        lastErrorCount = 0;
        lastErrorCode = 0;
        m_view.setDatabaseCaption(QStringLiteral("Upd:") + NumText(local));

        // The change and the raised counter are kept together or not at all, so a file can
        // never take effect twice.
        const CompetitionDatabase::ApplyResult result = batch.apply(fields);
        applied = true;
        if (fields.value(0) == QLatin1String("del")) {
            if (result.change != 0)
                SaveLog(QStringLiteral("Kunde inte radera skytt, fel ") + NumText(result.change) +
                        QStringLiteral(" (") + result.changeError.description +
                        QStringLiteral(") trans '") + file + QLatin1Char('\'') + kTag);
        } else if (result.change != 0) {
            const QString tail = NumText(result.change) + QStringLiteral(" (") +
                                 result.changeError.description + QStringLiteral(") trans '") +
                                 file + QLatin1Char('\'') + kTag;
            m_view.setStatus(HHMM(m_env.now().time()) + QStringLiteral(" fel ") + tail);
            SaveLog(QStringLiteral("Kunde inte uppdatera MDB, fel ") + tail);
        }
        if (fields.value(1).contains(QLatin1String("FROM Stig"))) {
            // The reload reads through other connections: they see only what is committed.
            if (!commitRun())
                return;
            m_view.trailSettingsChanged();
            m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Stigändring."));
        }
        if (result.counter != 0) {
            counterFailed(result.counter, result.counterError.description);
            // Nothing of this file was kept (the files before it are, once committed): the next
            // tick starts again from the database's counter, so going on here would count later
            // files under the wrong number.
            commitRun();
            return;
        }
        ++local;
    }
    commitRun();
}

void Exchange::retryLoad() {
    const double now = m_env.secondsSinceMidnight();
    // A clock that went back (midnight) must not stop the tries.
    if (m_nextLoadTry >= 0 && now < m_nextLoadTry && now > m_nextLoadTry - 10)
        return;
    m_nextLoadTry = now + 5;
    m_view.setDatabaseCaption(QStringLiteral("Väntar på server..."));
    loadDatabaseFolder();
}

void Exchange::counterFailed(long r, const QString& description) {
    const QString what = NumText(r) + QStringLiteral(" (") + description + QLatin1Char(')');
    SaveLog(QStringLiteral("Kunde inte öka transaktionsräknare i MDB, fel ") + what + kTag);
    m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Kunde inte öka transaktionsräknare i MDB, "
                                "fel ") +
                 what);
}

void Exchange::waitForUnreadable(const QString& file, long r, const DbError& error) {
    const double now = m_env.secondsSinceMidnight();
    if (m_unreadableFile != file) {
        m_unreadableFile = file;
        m_unreadableSince = now;
        SaveLog(QStringLiteral("Kunde inte läsa '") + file + QStringLiteral("', fel ") +
                NumText(r) + QStringLiteral(" (") + error.description + QLatin1Char(')') + kTag);
    }
    m_view.setStatus(HHMM(m_env.now().time()) + QStringLiteral(" Väntar på '") + file +
                     QStringLiteral("' (") + error.description + QLatin1Char(')'));
    m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Väntar på ") + file);
    if (!usesOutbox()) {
        // The server's own folder: contact is lost until the next quick look.
        m_view.setStartNrInterval(60000);
        lostContact = true;
        m_view.refreshDebugStatus();
        return;
    }
    // A desk goes on trying on every tick; a file that stays unreadable for a while counts as
    // lost contact (the contact check then keeps it lost until the file reads again).
    const double waited = now - m_unreadableSince;
    if (waited > kUnreadableLostSeconds || waited < 0)
        setContact(true, QStringLiteral("Kan inte läsa ") + file);
}

void Exchange::failedRead(CompetitionDatabase& database, const QString& file, long r,
                          const DbError& error) {
    const long e = error.number;
    const QString description = error.description;
    SaveLog(QStringLiteral("Kunde inte läsa '") + file + QStringLiteral("', fel ") + NumText(r) +
            QStringLiteral(" (") + description + QLatin1Char(')') + kTag);
    const QString tail = NumText(r) + QStringLiteral(" (") + description +
                         QStringLiteral(") trans '") + file + QLatin1Char('\'') + kTag;
    m_view.setStatus(HHMM(m_env.now().time()) + QStringLiteral(" fel ") + tail);
    SaveLog(QStringLiteral("Kunde inte uppdatera MDB, fel ") + tail);

    bool skipped = false;
    if (e == lastErrorCode) {
        ++lastErrorCount;
        if (lastErrorCount >= 3) {
            skipped = true;
            SaveLog(QStringLiteral("För många fel i samma trans. Hoppar över transen.") + kTag);
            const long inc = database.incrementTransCounter();
            if (inc != 0)
                SaveLog(QStringLiteral("Kunde inte läsa öka transaktionsräknare i MDB, fel ") +
                        NumText(inc) + QStringLiteral(" (") + database.lastError().description +
                        QLatin1Char(')') + kTag);
            // The local database now lacks that change: the operator must know.
            m_view.setStatus(HHMM(m_env.now().time()) + QStringLiteral(" Varning: '") + file +
                             QStringLiteral("' gick inte att läsa och hoppades över. Databasen "
                                            "kan sakna ändringar."));
            m_view.trace(QStringLiteral(" [TimerWriteDB_Timer] Hoppade över ") + file);
        }
    } else {
        lastErrorCount = 0;
    }
    // After a skip the next file gets its own tries, so an outage cannot skip file after file.
    lastErrorCode = skipped ? 0 : e;
    if (skipped)
        lastErrorCount = 0;
    if (usesOutbox()) {
        // The share answers, only this file does not: contact is not lost, and the file is
        // tried again after a pause so a passing lock gets time to clear.
        m_nextReadRetry = skipped ? -1 : m_env.secondsSinceMidnight() + kUnreadableRetrySeconds;
        m_view.refreshDebugStatus();
        return;
    }
    m_view.setStartNrInterval(60000);
    lostContact = true;
    m_view.refreshDebugStatus();
}
