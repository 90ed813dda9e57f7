#pragma once

#include "data/dberror.h"
#include "exchange/answeredrequests.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Environment;
class Outbox;
class ShareIo;
class ExchangeView;
class Prompts;
class CompetitionDatabase;

// The transaction exchange of one program instance: the run-time state that the main window
// holds (database folder, local database, roles, counters, contact state) and the procedures
// that load the database folder, number dropped changes on the server, replay numbered changes
// into the local database and obtain start numbers. Timer handlers are plain methods; the
// window's QTimers only call them. Several instances can live in one process (tests).
class Exchange {
public:
    Exchange(Environment& env, Prompts& prompts, ExchangeView& view);
    ~Exchange();

    // --- State (names as the rest of the program knows them) ---
    const QString SepChar = QStringLiteral("\t");
    QString DBPath;       // database folder as configured (may be a share path //pc/share)
    QString JaktDB;       // full path of the local database file
    QString cnstConn;     // connection string of the local database
    QString thisComputer; // this computer's name
    bool isServer = false;
    bool databaseOk = false;
    bool lostContact = false;
    bool writesTransFiles = false;
    long currentTransNumber = 0;
    long uniqueNumber = 0;
    long nextStartNumber = 1;
    long lastErrorCode = 0;
    long lastErrorCount = 0;
    long trailId = 1;             // the trail this desk works on
    long lastCheckedInNumber = 0; // start number of the last shooter checked in at this desk
    QString InfoKlubb;            // the organising club's name, written into new databases
    // A desk whose load stopped because the server's folder could not be read: the apply timer
    // tries to load again every few seconds.
    bool waitForServer = false;

    // --- Database folder, start-up checks and backups ---
    void loadDatabaseFolder();
    long testReadWrite(const QString& sDir);
    long checkDatabase(const QString& DB_Filename);
    void BackupMDB();
    void BackupTrans();
    // A new competition starts in the folder (a rebuild, a new database): the drop files still
    // in RW and in the desks' staging folders were made for the old one. They are moved into a
    // folder named after the time and logged, never numbered into the new competition.
    void setAsideOldDrops();
    void SaveLog(const QString& sMsg);
    QString TempFile(const QString& sExt);

    // --- Server housekeeping, apply loop, start numbers ---
    void checkServerData();
    void onApplyTick();
    void NyttNr();
    void onStartNumberTick();

    // This computer's name as it goes into file names on the share: in upper case, as Windows
    // gives computer names, because a share does not tell DESK1 from Desk1.
    static QString shareName(const QString& computerName) { return computerName.toUpper(); }

    // The local path of the database folder (a share path mapped under the share root) and of a
    // file in it.
    QString dbDir() const;
    QString dbFile(const QString& name) const;

    // A database access object on the local database.
    CompetitionDatabase db() const;

    Environment& env() const { return m_env; }
    Prompts& prompts() const { return m_prompts; }
    ExchangeView& view() const { return m_view; }

    // This desk's start-number request file in RW and the server's answer file for it.
    QString requestFile() const;
    QString answerFile() const;

    // --- A desk's way to the share (exchange/shareaccess.cpp) ---
    // A desk (its database folder is a share) writes changes and requests into its outbox and
    // does every share call on the share thread; the server works on its own folder directly.
    bool usesOutbox() const;
    enum class Drop { Delivered, Waiting, Failed };
    struct DropOutcome {
        Drop state = Drop::Failed;
        DbError error; // why it could not be written at all
    };
    // Writes a change or request file that belongs in RW under `path` (a name in RW). On a
    // desk it is kept in the outbox until it has reached RW; Waiting when the share did not take
    // it at once.
    DropOutcome dropFile(const QString& path, const QStringList& fields);
    // dropFile for callers that report like writeTransFile: 0 when the change is written (also
    // when it still waits in the outbox), else the error number, with the error in `error`.
    long writeChange(const QString& path, const QStringList& fields, DbError& error);
    // Changes made together (an import, a rebuild) form one group while it is open: on a desk
    // they go into the outbox without a sync each and start waiting together, after one sync, at
    // the group's end (a group cut off by a crash is never sent: it arrives whole or not at all);
    // on the server the files written into RW are made durable with one sync at the end.
    // Groups may nest; the outermost end counts. An error when the group could not be kept.
    void beginDropGroup();
    DbError endDropGroup();
    class DropGroup {
    public:
        explicit DropGroup(Exchange& x) : m_x(x) { m_x.beginDropGroup(); }
        ~DropGroup() { m_x.endDropGroup(); }
        DropGroup(const DropGroup&) = delete;
        DropGroup& operator=(const DropGroup&) = delete;

    private:
        Exchange& m_x;
    };
    // Starts delivering the outbox (and this desk's log lines) on the share thread.
    void deliverOutbox();
    // Changes waiting in the outbox for the share.
    int waitingChanges() const;
    Outbox& outbox() const { return *m_outbox; }
    ShareIo& shareIo() const { return *m_share; }
    // How long a window-thread caller waits for one share call before it goes on without it.
    static constexpr int kShareWaitMs = 300;
    // A desk catching up reads this many numbered files of the share in one share call.
    static constexpr long kReadAhead = 64;
    // The interval of startNumberTimer while contact is lost: contact is checked again this often.
    static constexpr int kLostCheckMs = 2000;
    // A numbered file that the share holds but that cannot be read is tried again after this.
    static constexpr double kUnreadableRetrySeconds = 10;
    // A numbered file that cannot be opened or read for this long counts as lost contact.
    static constexpr double kUnreadableLostSeconds = 5;
    // Why a share call failed when it did not finish within kShareWaitMs.
    static const QString kNoAnswer;

private:
    // The text for an error number: the failing operation's own description when it has one.
    static QString describe(long number, const DbError& error);
    // Moves the local database aside and creates it anew with uniqueNumber (logs on failure).
    bool createLocalDatabase();
    // Moves a file of RW into Err, under "File Exists <seconds>" when its name is taken there.
    bool moveToErr(const QString& path, const QString& fileName);
    // The body of the apply tick, between the debug caption's set and clear.
    void applyNumberedFiles();
    void failedRead(CompetitionDatabase& database, const QString& file, long r,
                    const DbError& error);
    // A numbered file that cannot be opened or read: never skipped, waited for.
    void waitForUnreadable(const QString& file, long r, const DbError& error);
    QString m_unreadableFile;     // the numbered file waited for; empty when none
    double m_unreadableSince = 0; // since when (seconds since midnight)
    // A waiting desk's next try to load (every 5 seconds).
    void retryLoad();
    double m_nextLoadTry = -1;
    // Logs and traces a counter step that could not be kept.
    void counterFailed(long r, const QString& description);

    // The contact tick of a desk: every share call on the share thread.
    void deskStartNrTick();
    // Contact lost or back (a desk): state, timer interval, colours, status text, trace.
    void setContact(bool lost, const QString& why);
    // Reads a file of the share on the share thread (directly on the server). unreachable: the
    // call did not finish in time, or the share itself cannot be reached.
    long readShareTrans(const QString& path, QStringList& fields, DbError& error,
                        bool& unreachable);
    // Whether the database folder answers: it exists, current.trans reads complete and RW is a
    // writable folder. Runs on the share thread; false also when it does not finish in time.
    bool shareReachable(QString* why = nullptr);
    // Reads the numbered files from..to-1 of the share in one share call, so a desk catching up
    // hands one call to the share thread per run of files rather than one per file. False when
    // the share did not answer in time (what it finds later is still used).
    bool readAheadShareTrans(const QString& dir, long from, long to);
    QString stageDir() const;
    QString pendingLogPath() const;
    bool deliverNow(int limitMs);
    // Before a desk writes into its outbox: files still waiting there for a competition that
    // this desk no longer holds are moved aside (logged), and the outbox is marked as this
    // competition's.
    void keepOutboxForThisCompetition();
    long m_outboxCompetition = 0; // the competition the outbox was last found marked for

    DbError m_chkError; // why checkDatabase could not read the database, for loadDatabaseFolder's
                        // log line

    // What a desk's load reads of the share, read in one call on the share thread.
    struct FolderLook;
    struct LateLook;
    bool lookAtShare(FolderLook& look);
    std::shared_ptr<LateLook> m_lateLook;
    // How long a desk's load waits for its look at the share, and how long a look that came
    // too late stays good for the next try.
    static constexpr int kLoadWaitMs = 2000;
    static constexpr qint64 kLateLookMs = 10000;
    std::unique_ptr<ShareIo> m_share;
    std::unique_ptr<Outbox> m_outbox;
    // Held by the share thread while it delivers the outbox.
    std::shared_ptr<std::mutex> m_delivering = std::make_shared<std::mutex>();
    QSet<QString> m_issued;       // drop-file names given out in this run
    int m_groupDepth = 0;         // open drop groups
    QStringList m_groupFiles;     // the open group's files: outbox names (desk) or paths (server)
    int m_waitingBeforeGroup = 0; // what waited when the group began
    long long m_lastDropNumber = -1; // the time number of the last drop-file name made
    static constexpr long long kTickUnits = 10000; // one millisecond in the names' 100 ns units
    double m_nextReadRetry = -1; // a reachable but unreadable numbered file is tried again then
    // What share calls found after their caller had stopped waiting: a sluggish share still
    // gets its answers used, one tick later.
    struct LateResults;
    std::shared_ptr<LateResults> m_late;
    // The folder holds another competition now: what was read of the old one goes.
    void forgetLateReads();

    // The counter and identity of current.trans when both are in range; otherwise false, and
    // the line is logged (once while it stays the same) with the caller's tag.
    bool currentTransNumbers(const QStringList& fields, long& counter, long& identity,
                             const QString& tag);
    QString m_badCounterLine;
    AnsweredRequests m_answeredRequests; // requests answered but not deletable
    bool m_writeNr = false;              // current.nr could not be written: due again
    // A file the desks read could not be replaced: logged by the caller, shown here.
    void replaceFailed(const QString& file, const DbError& error);

    Environment& m_env;
    Prompts& m_prompts;
    ExchangeView& m_view;
};
