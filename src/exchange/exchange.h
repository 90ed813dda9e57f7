#pragma once

#include "data/dberror.h"

#include <QString>
#include <QStringList>

class Environment;
class ExchangeView;
class Prompts;
class clsDB;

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
    QString DBPath;   // database folder as configured (may be a share path //pc/share)
    QString JaktDB;   // full path of the local database file
    QString cnstConn; // connection string of the local database
    QString sComp;    // this computer's name
    bool bIsSrv = false;
    bool bDBOK = false;
    bool bLostConn = false;
    bool bWriteTrans = false;
    long lCurrentTrans = 0;
    long lUniqueNr = 0;
    long lStartNr = 1;
    long lLastErr = 0;
    long lLastErrCount = 0;
    long lStigID = 1;  // the trail this desk works on
    long lLastNr = 0;  // start number of the last shooter checked in at this desk
    QString InfoKlubb; // the organising club's name, written into new databases
    // A desk whose load stopped because the server's folder could not be read: the apply timer
    // tries to load again every few seconds.
    bool bWaitForServer = false;

    // --- Database folder, start-up checks and backups ---
    void subLoadDB();
    long fncTestRW(const QString& sDir);
    long fncChkDB(const QString& DB_Filename);
    void BackupMDB();
    void BackupTrans();
    void SaveLog(const QString& sMsg);
    QString TempFile(const QString& sExt);

    // --- Server housekeeping, apply loop, start numbers ---
    void subChkServerData();
    void TimerWriteDB_Timer();
    void NyttNr();
    void TimerStartNr_Timer();

    // The local path of the database folder (a share path mapped under the share root) and of a
    // file in it.
    QString dbDir() const;
    QString dbFile(const QString& name) const;

    // A database access object on the local database.
    clsDB db() const;

    Environment& env() const { return m_env; }
    Prompts& prompts() const { return m_prompts; }
    ExchangeView& view() const { return m_view; }

    // This desk's start-number request file in RW and the server's answer file for it.
    QString requestFile() const;
    QString answerFile() const;

private:
    // The text for an error number: the failing operation's own description when it has one.
    static QString describe(long number, const DbError& error);
    // Moves the local database aside and creates it anew with lUniqueNr (logs on failure).
    bool createLocalDatabase();
    // Moves a file of RW into Err, under "File Exists <seconds>" when its name is taken there.
    bool moveToErr(const QString& path, const QString& fileName);
    // The body of the apply tick, between the debug caption's set and clear.
    void applyNumberedFiles();
    void failedRead(clsDB& database, const QString& file, long r);
    // A waiting desk's next try to load (every 5 seconds).
    void retryLoad();
    double m_nextLoadTry = -1;
    // Logs and traces a counter step that could not be kept.
    void counterFailed(long r, const QString& description);

    DbError m_chkError; // why fncChkDB could not read the database, for subLoadDB's log line

    Environment& m_env;
    Prompts& m_prompts;
    ExchangeView& m_view;
};
