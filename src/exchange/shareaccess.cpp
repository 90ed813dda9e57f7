// A desk's way to the shared database folder: the outbox, the share thread, and the contact
// state that both measure.
#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/counterfile.h"
#include "exchange/exchangeview.h"
#include "exchange/locallog.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace {

enum PostedJob { Delivery = 1 };

// A file read after its tick had gone on is used only this soon after (the folder may have
// been started afresh meanwhile).
constexpr qint64 kLateReadMs = 10000;

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Empty when the database folder answers; otherwise what is wrong with it.
QString reachError(const QString& dir, const QString& currentTrans, const QString& rw) {
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("Hittar inte ") + dir;
    if (!TransactionFile::readFirstLine(currentTrans).complete)
        return QStringLiteral("Kan inte läsa ") + currentTrans;
    const QFileInfo rwInfo(rw);
    if (!rwInfo.isDir() || !rwInfo.isWritable())
        return QStringLiteral("Kan inte skriva i ") + rw;
    return QString();
}

// Moves what an older run left under the computer's name in its own case (a staging folder on
// the share, a local log) to the upper-case names. On a share that ignores case both names are
// one folder, and nothing moves.
void carryOver(const QString& oldStage, const QString& stage, const QString& oldLog,
               const QString& log) {
    if (!oldStage.isEmpty()) {
        const QFileInfo from(oldStage);
        if (from.isDir() && !from.isSymLink() &&
            from.canonicalFilePath() != QFileInfo(stage).canonicalFilePath()) {
            QDir().mkpath(stage);
            const QDir dir(oldStage);
            for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
                if (!QFileInfo::exists(joinPath(stage, f)))
                    QFile::rename(dir.filePath(f), joinPath(stage, f));
            QDir().rmdir(oldStage);
        }
    }
    if (!oldLog.isEmpty() && QFileInfo(oldLog).isFile() &&
        QFileInfo(oldLog).canonicalFilePath() != QFileInfo(log).canonicalFilePath()) {
        LocalLog::flush(oldLog, log);
    }
}

} // namespace

struct Exchange::LateResults {
    std::mutex mutex;
    struct Read {
        QStringList fields;
        qint64 at = 0; // when it was read, on the monotonic clock
    };
    QHash<QString, Read> reads; // complete files read, by path
    struct Look {
        QString why;
        bool marker = false;
        bool answerExists = false;
        long answerRead = -1;
        QStringList answer;
        double seconds = 0; // how long the look took
        bool fresh = false; // not yet used by a tick
    } look;
};

const QString Exchange::kNoAnswer = QStringLiteral("Servern svarar inte");

bool Exchange::usesOutbox() const {
    return isSharePath(DBPath);
}

QString Exchange::stageDir() const {
    return joinPath(dbFile(QStringLiteral("RW")), thisComputer + QStringLiteral(".sending"));
}

QString Exchange::pendingLogPath() const {
    return joinPath(m_env.programDir(), thisComputer + QStringLiteral(".log"));
}

int Exchange::waitingChanges() const {
    // An open group's files do not wait yet (and listing the outbox for each of them would
    // make a long import slow).
    if (m_groupDepth > 0)
        return m_waitingBeforeGroup;
    return m_outbox->waitingChanges();
}

Exchange::DropOutcome Exchange::dropFile(const QString& path, const QStringList& fields) {
    DropOutcome out;
    if (!usesOutbox()) {
        CompetitionDatabase files(QString(), &m_prompts);
        if (files.writeTransFile(path, SepChar, fields) != 0) {
            out.error = files.lastError();
            return out;
        }
        if (m_groupDepth > 0)
            m_groupFiles << path;
        out.state = Drop::Delivered;
        return out;
    }
    keepOutboxForThisCompetition();
    const QString name = QFileInfo(path).fileName();
    if (m_groupDepth > 0) {
        out.error = m_outbox->writeToGroup(name, TransactionFile::encode(fields, SepChar));
        if (out.error.isError())
            return out;
        m_groupFiles << name;
        out.state = Drop::Waiting; // it goes out with the rest of the group
        return out;
    }
    out.error = m_outbox->write(name, TransactionFile::encode(fields, SepChar));
    if (out.error.isError())
        return out;
    deliverNow(kShareWaitMs);
    out.state = m_outbox->contains(name) ? Drop::Waiting : Drop::Delivered;
    m_view.showWaiting(waitingChanges());
    return out;
}

bool Exchange::deliverNow(int limitMs) {
    const Outbox outbox = *m_outbox;
    const QString rw = dbFile(QStringLiteral("RW"));
    const QString stage = stageDir();
    const QString log = pendingLogPath();
    const QString shareLog =
        joinPath(dbFile(QStringLiteral("Logs")), thisComputer + QStringLiteral(".log"));
    const QString currentTrans = dbFile(QStringLiteral("current.trans"));
    auto delivering = m_delivering;
    // Before names went into upper case, a desk staged and logged under its name as the system
    // gave it: what a run of that kind left is carried over, so nothing staged is taken for
    // delivered and no log line is left behind.
    const QString given = m_env.computerName();
    const QString oldStage =
        given != thisComputer ? joinPath(rw, given + QStringLiteral(".sending")) : QString();
    const QString oldLog = given != thisComputer
                               ? joinPath(m_env.programDir(), given + QStringLiteral(".log"))
                               : QString();
    auto job = [outbox, rw, stage, log, shareLog, delivering, oldStage, oldLog, currentTrans] {
        // One delivery at a time: a worker given up on while it hung may still be in the
        // middle of one when a fresh worker comes to deliver.
        std::unique_lock<std::mutex> alone(*delivering, std::try_to_lock);
        if (!alone.owns_lock())
            return;
        carryOver(oldStage, stage, oldLog, log);
        // Changes made before the server started a new competition never reach the new one.
        if (outbox.madeForOtherCompetition(currentTrans)) {
            const QDateTime now = QDateTime::currentDateTime();
            const QString aside = outbox.setAside(now);
            if (!aside.isEmpty())
                LocalLog::append(log, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                          QStringLiteral(" Ändringar gjorda för en tidigare "
                                                         "tävling skickades inte till servern. "
                                                         "De ligger i '") +
                                          aside + QStringLiteral("' [Outbox]\r\n"));
        } else {
            outbox.deliver(rw, stage);
        }
        if (LocalLog::pending(log) && QFileInfo(shareLog).dir().exists())
            LocalLog::flush(log, shareLog) && LocalLog::flush(log, shareLog);
    };
    if (limitMs <= 0) {
        m_share->post(Delivery, job);
        return false;
    }
    return m_share->run(job, limitMs);
}

void Exchange::deliverOutbox() {
    if (usesOutbox())
        deliverNow(0);
}

long Exchange::readShareTrans(const QString& path, QStringList& fields, DbError& error,
                              bool& unreachable) {
    unreachable = false;
    if (!usesOutbox()) {
        CompetitionDatabase files(QString(), &m_prompts);
        const long r = files.readTransFile(path, SepChar, fields);
        error = files.lastError();
        return r;
    }
    if (!m_late)
        m_late = std::make_shared<LateResults>();
    {
        // A complete file found by a call that came too late for its tick: numbered files never
        // change, and current.trans only grows, so it still holds.
        std::lock_guard<std::mutex> lock(m_late->mutex);
        const auto it = m_late->reads.constFind(path);
        if (it != m_late->reads.constEnd()) {
            const bool recent = monotonicMs() - it->at < kLateReadMs;
            if (recent)
                fields = it->fields;
            m_late->reads.erase(it);
            if (recent) {
                error = DbError{};
                return 0;
            }
        }
    }
    struct Read {
        long r = -1;
        QStringList fields;
        DbError error;
    };
    auto read = std::make_shared<Read>();
    const QString sep = SepChar;
    auto late = m_late;
    if (!m_share->run(
            [read, path, sep, late] {
                CompetitionDatabase files;
                read->r = files.readTransFile(path, sep, read->fields);
                read->error = files.lastError();
                if (read->r == 0) {
                    std::lock_guard<std::mutex> lock(late->mutex);
                    late->reads.insert(path, {read->fields, monotonicMs()});
                }
            },
            kShareWaitMs)) {
        unreachable = true;
        error = DbError{TransactionFile::Err::AccessError, kNoAnswer, path};
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_late->mutex);
        m_late->reads.remove(path);
    }
    error = read->error;
    if (read->r == 0)
        fields = read->fields;
    return read->r;
}

bool Exchange::readAheadShareTrans(const QString& dir, long from, long to) {
    if (!usesOutbox() || from >= to)
        return true;
    if (!m_late)
        m_late = std::make_shared<LateResults>();
    auto late = m_late;
    const QString sep = SepChar;
    // Whatever this finds is taken by readShareTrans from the shared results, as a late read is;
    // a file it cannot read is left to readShareTrans, which judges the failure.
    // Only while the share answers quickly: a slow share gets its calls one file at a time, so
    // the contact checks and deliveries queued behind them are not held up.
    if (m_share->lastSeconds() > 0.05)
        return true;
    return m_share->run(
        [late, dir, from, to, sep] {
            QElapsedTimer spent;
            spent.start();
            for (long n = from; n < to && spent.elapsed() < 100; ++n) {
                const QString path = joinPath(dir, NumText(n) + QStringLiteral(".trans"));
                CompetitionDatabase files;
                QStringList fields;
                if (files.readTransFile(path, sep, fields) != 0)
                    break;
                std::lock_guard<std::mutex> lock(late->mutex);
                late->reads.insert(path, {fields, monotonicMs()});
            }
        },
        kShareWaitMs);
}

void Exchange::forgetLateReads() {
    if (!m_late)
        return;
    std::lock_guard<std::mutex> lock(m_late->mutex);
    m_late->reads.clear();
}

bool Exchange::shareReachable(QString* why) {
    const QString dir = dbDir();
    const QString ct = joinPath(dir, QStringLiteral("current.trans"));
    const QString rw = joinPath(dir, QStringLiteral("RW"));
    auto answer = std::make_shared<QString>();
    const bool done =
        m_share->run([answer, dir, ct, rw] { *answer = reachError(dir, ct, rw); }, kShareWaitMs);
    const QString reason = done ? *answer : kNoAnswer;
    if (why)
        *why = reason;
    return reason.isEmpty();
}

void Exchange::setContact(bool lost, const QString& why) {
    if (lost) {
        if (!lostContact)
            m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Tappade kontakt med server! ") +
                         why);
        lostContact = true;
        m_view.setStartNrInterval(kLostCheckMs);
        m_view.showContact(true);
        return;
    }
    const bool wasLost = lostContact;
    m_view.showContact(false);
    lostContact = false;
    m_view.setStartNrInterval(1000);
    if (wasLost) {
        m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Kontakt med servern igen."));
        // A desk that waits for the server loads its database now, not at its next try.
        if (!databaseOk && waitForServer)
            loadDatabaseFolder();
    }
    deliverOutbox();
}

void Exchange::deskStartNrTick() {
    if (!m_late)
        m_late = std::make_shared<LateResults>();
    using Look = LateResults::Look;
    const QString dir = dbDir();
    const QString ct = joinPath(dir, QStringLiteral("current.trans"));
    const QString rw = joinPath(dir, QStringLiteral("RW"));
    const QString answer = answerFile();
    const QString marker = answer + QStringLiteral(".new");
    const QString sep = SepChar;
    const bool wantAnswer = m_view.startNrText() == QLatin1String("-");
    // Contact lost over a numbered file that cannot be read comes back only once it reads.
    const QString stuck = lostContact ? m_unreadableFile : QString();
    auto late = m_late;

    const double t0 = m_env.secondsSinceMidnight();
    const bool done = m_share->run(
        [=] {
            QElapsedTimer took;
            took.start();
            Look found;
            found.why = reachError(dir, ct, rw);
            if (found.why.isEmpty() && !stuck.isEmpty()) {
                const TransactionFile::FirstLine first = TransactionFile::readFirstLine(stuck);
                if (!first.complete && !TransactionFile::isMalformed(first.error))
                    found.why = QStringLiteral("Kan inte läsa ") + stuck;
            }
            if (found.why.isEmpty()) {
                found.marker = QFileInfo::exists(marker);
                if (wantAnswer || found.marker) {
                    found.answerExists = QFileInfo::exists(answer);
                    if (found.answerExists) {
                        CompetitionDatabase files;
                        found.answerRead = files.readTransFile(answer, sep, found.answer);
                    }
                }
            }
            found.seconds = took.elapsed() / 1000.0;
            found.fresh = true;
            std::lock_guard<std::mutex> lock(late->mutex);
            late->look = found;
        },
        kShareWaitMs);
    double elapsed = done ? m_env.secondsSinceMidnight() - t0 : m_share->busySeconds();
    std::shared_ptr<Look> look;
    {
        std::lock_guard<std::mutex> lock(late->mutex);
        if (done || late->look.fresh) {
            look = std::make_shared<Look>(late->look);
            late->look.fresh = false;
            if (!done)
                elapsed = look->seconds; // the last tick's look, finished since
        }
    }
    m_view.setRuntime(QString::number(elapsed, 'f', 6));

    if (!look) {
        // The share has not answered yet: lost once a call has hung for over 5 seconds,
        // undecided before that.
        if (elapsed > 5)
            setContact(true, QStringLiteral("Över 5 sek responstid."));
        return;
    }
    if (elapsed > 5) {
        setContact(true, QStringLiteral("Över 5 sek responstid."));
        return;
    }
    if (!look->why.isEmpty()) {
        setContact(true, look->why);
        return;
    }
    if (look->marker) {
        m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Nytt startnr finns.") + marker);
        m_view.setStartNrText(QStringLiteral("-"));
        m_share->run([marker] { QFile::remove(marker); }, kShareWaitMs);
    }
    setContact(false, QString());
    m_view.checkWindowState();
    if (m_view.startNrText() != QLatin1String("-"))
        return;
    if (!look->answerExists) {
        m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Hittade inte ") + answer);
        return;
    }
    if (look->answerRead != 0)
        return;
    long n = 0;
    if (!CounterFile::counter(look->answer.value(0), n) || n <= 0)
        return;
    if (db().checkStartNumber(n, -1) == 0) {
        m_view.setStartNrText(NumText(n));
    } else {
        m_view.trace(
            QStringLiteral(" [TimerStartNr_Timer] Startnr var redan använt! Begär nytt nr..."));
        NyttNr();
    }
}
