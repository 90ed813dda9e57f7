/*
 * Loads the database folder at start-up. It picks a writable place for the local database and
 * reads current.trans: the server reads it directly, and a desk reads it in one look at the share
 * on the share thread. It checks or rebuilds the local database until its identity matches, moves
 * the counter past numbered files already in the folder, takes the next start number from
 * current.nr and lets the view initialise. Most failures log, some also prompt, and return with
 * databaseOk false. A desk that cannot read the share sets waitForServer instead.
 */
#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/counterfile.h"
#include "exchange/exchangeview.h"
#include "exchange/shareio.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"
#include "platform/version.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>
#include <mutex>

namespace {
const QString kSection = QStringLiteral("DB");
const QString kTitle = QStringLiteral("Vovize Viza");
const QString kTitleLoad = QStringLiteral("Vovize Viza, subLoadDB");
} // namespace

// The failing operation's own text is used only when its number is the one being reported.
// Otherwise the generic text for the number is used.
QString Exchange::describe(long number, const DbError& error) {
    if (error.number == number && !error.description.isEmpty())
        return error.description;
    return TransactionFile::errorDescription(number);
}

// Returns 0 when row 1 of Stig can be selected, 53 when the file is absent, 1 when no connection
// opens and 11 when the query fails. For 1 and 11 the reason is in m_chkError. It also sets
// cnstConn, which a successful load saves.
long Exchange::checkDatabase(const QString& DB_Filename) {
    // Cleared first, so a result of 0 or 53 never carries an earlier reason into
    // loadDatabaseFolder's log line.
    m_chkError = DbError{};
    if (!QFileInfo::exists(DB_Filename))
        return 53;
    cnstConn = CompetitionDatabase::connectionString(DB_Filename);
    // Any file no connection opens on (not a database, unreadable, a folder) is 1, not 11.
    m_chkError = CompetitionDatabase::openError(DB_Filename);
    if (m_chkError.isError()) {
        showMessage(&m_prompts,
                    QStringLiteral("Kunde inte hitta någon lämplig databasdrivrutin. Installera "
                                   "OLEDB 3.51 eller 4.0!"),
                    QStringLiteral("Fel vid försök att öppna databasen"), PromptIcon::Critical);
        return 1;
    }
    CompetitionDatabase probe(cnstConn, &m_prompts);
    const auto stig = probe.selectRows(QStringLiteral("SELECT Stigar FROM Stig WHERE StigID=1"));
    if (stig && stig->isOpen())
        return 0;
    m_chkError = probe.lastError();
    return 11;
}

bool Exchange::createLocalDatabase() {
    JaktDB = joinPath(m_env.programDir(), QStringLiteral("Viza.MDB"));
    // The new database is made beside the old one first: the old one is moved aside only once
    // its successor exists, so a failure never leaves this computer without a database.
    const QString fresh = JaktDB + QStringLiteral(".new");
    NewDatabaseValues values;
    values.uniqueNumber = uniqueNumber;
    values.version = programVersion();
    values.programDir = m_env.programDir();
    values.klubb = InfoKlubb;
    values.datum = m_env.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    CompetitionDatabase creator(QString(), &m_prompts);
    long c = creator.createDatabase(fresh, values);
    DbError e = creator.lastError();
    // Done before the rename and the remove below, which both act on this file.
    CompetitionDatabase::releaseFile(fresh);
    if (c == 0) {
        // The old database is moved aside only now, once its successor exists, and then the new
        // file takes its name.
        BackupMDB();
        QFile made(fresh);
        if (made.rename(JaktDB))
            return true;
        e = TransactionFile::fileError(made.error(), JaktDB);
        // c must not be 0 on this path. AccessError is used when the rename's error maps to no
        // number.
        c = e.isError() ? e.number : TransactionFile::Err::AccessError;
    }
    // Reached by both failure paths, so no half-made .new file is left for the next try.
    QFile::remove(fresh);
    SaveLog(QStringLiteral("Kunde inte skapa tom MDB-fil (") + JaktDB + QStringLiteral("), fel ") +
            NumText(c) + QStringLiteral(" Err:") + NumText(e.number) + QStringLiteral(" (") +
            e.description + QStringLiteral(") [subLoadDB]"));
    return false;
}

bool Exchange::currentTransNumbers(const QStringList& fields, long& counter, long& identity,
                                   const QString& tag) {
    if (CounterFile::counter(fields.value(0), counter) &&
        CounterFile::identity(fields.value(1), identity)) {
        // Clearing this after a good read lets the same bad line be logged again if it comes back
        // later.
        m_badCounterLine.clear();
        return true;
    }
    const QString line = fields.join(SepChar);
    if (line != m_badCounterLine) {
        m_badCounterLine = line;
        // Names the field that failed: the counter when it is out of range, otherwise the
        // identity.
        const QString field =
            CounterFile::counter(fields.value(0), counter) ? fields.value(1) : fields.value(0);
        SaveLog(CounterFile::outOfRangeMessage(QStringLiteral("current.trans"), field) + tag);
    }
    return false;
}

// The two Read fields hold readTransFile's result, where 0 means read and -1 means not tried.
struct Exchange::FolderLook {
    long currentTransRead = -1;
    QStringList currentTrans;
    // Stays -1 when current.trans could not be read or its counter is out of range.
    long firstFree = -1; // the first number at or after the counter without a numbered file
    // True when the scan below ended on a number that still has a file, for example because its
    // 30-second limit ran out.
    bool collides = false;
    long currentNrRead = -1;
    QStringList currentNr;
};

// Shared between the share-thread job and this object. The mutex guards done, look and at, because
// the job may still write them after lookAtShare has returned.
struct Exchange::LateLook {
    std::mutex mutex;
    bool done = false;
    FolderLook look;
    QElapsedTimer at; // when it was done
};

bool Exchange::lookAtShare(FolderLook& look) {
    const QString dir = dbDir();
    const QString sep = SepChar;
    if (m_lateLook) {
        // A look that finished after its load had given up is used by the next try while fresh.
        std::lock_guard<std::mutex> lock(m_lateLook->mutex);
        if (m_lateLook->done && m_lateLook->at.elapsed() < kLateLookMs) {
            look = m_lateLook->look;
            m_lateLook.reset();
            return true;
        }
    }
    // Each call makes a new holder, so a job left running from an earlier call writes only into
    // the holder it captured.
    auto found = std::make_shared<LateLook>();
    // Captures copies of dir and sep, not this, because the job may finish after this call has
    // returned.
    auto job = [found, dir, sep] {
        CompetitionDatabase files;
        FolderLook l;
        l.currentTransRead = files.readTransFile(joinPath(dir, QStringLiteral("current.trans")),
                                                 sep, l.currentTrans);
        long counter = 0;
        if (l.currentTransRead == 0 && CounterFile::counter(l.currentTrans.value(0), counter)) {
            // Numbered files beyond the counter (a server that stopped before writing it).
            auto numbered = [&](long n) {
                return QFileInfo::exists(joinPath(dir, NumText(n) + QStringLiteral(".trans")));
            };
            QElapsedTimer spent;
            spent.start();
            // Example: counter 5 with 5.trans and 6.trans present gives firstFree 7. The scan
            // stops after 30 seconds of real time.
            while (numbered(counter) && spent.elapsed() < 30000)
                ++counter;
            l.firstFree = counter;
            l.collides = numbered(counter);
        }
        l.currentNrRead =
            files.readTransFile(joinPath(dir, QStringLiteral("current.nr")), sep, l.currentNr);
        std::lock_guard<std::mutex> lock(found->mutex);
        found->look = l;
        found->done = true;
        // Freshness (kLateLookMs, 10 seconds) counts from when the result was stored, not from
        // when the job began.
        found->at.start();
    };
    // When the job does not finish within kLoadWaitMs, its holder is kept, so the next load can
    // use a result that arrives late.
    if (!m_share->run(job, kLoadWaitMs)) {
        m_lateLook = found;
        return false;
    }
    // Any older late look is dropped once a fresh one has arrived in time.
    m_lateLook.reset();
    std::lock_guard<std::mutex> lock(found->mutex);
    look = found->look;
    return true;
}

void Exchange::loadDatabaseFolder() {
    // All three flags are reset first, so every early return leaves databaseOk false.
    databaseOk = false;
    lostContact = false;
    waitForServer = false;

    SettingsStore& settings = m_env.settings();
    DBPath = settings.GetSetting(kSection, QStringLiteral("Path"));
    if (DBPath.isEmpty())
        DBPath = joinPath(m_env.programDir(), QStringLiteral("JaktDB"));

    JaktDB = joinPath(m_env.programDir(), QStringLiteral("Viza.MDB"));
    // A nonzero result means the folder is not usable. The database falls back to the temp folder,
    // and if that fails too nothing is loaded.
    if (testReadWrite(m_env.programDir()) != 0) {
        JaktDB = joinPath(m_env.tempDir(), QStringLiteral("Viza.MDB"));
        if (testReadWrite(m_env.tempDir()) != 0)
            return;
    }

    m_view.showForm(false);
    // A folder that is not a share path makes this computer the server. Only the server creates
    // the folder and its RW, Err and Logs subfolders.
    isServer = !isSharePath(DBPath);

    if (isServer) {
        QDir().mkpath(dbDir());
        for (const char* sub : {"RW", "Err", "Logs"})
            QDir().mkpath(dbFile(QLatin1String(sub)));
        if (testReadWrite(dbFile(QStringLiteral("RW"))) != 0)
            return;
    }

    CompetitionDatabase files(QString(), &m_prompts);
    QStringList fields;
    long counter = 0;
    long identity = 0;
    // A desk reads the share on the share thread, all at once, like every other share call.
    FolderLook look;
    // From here on, a desk uses only the snapshot read on the share thread and never touches the
    // share directly.
    if (!isServer) {
        if (!lookAtShare(look)) {
            waitForServer = true; // the share does not answer: the desk waits for the server
            return;
        }
        fields = look.currentTrans;
    }
    if ((isServer ? files.readTransFile(dbFile(QStringLiteral("current.trans")), SepChar, fields)
                  : look.currentTransRead) == 0 &&
        fields.size() >= 2 &&
        currentTransNumbers(fields, counter, identity, QStringLiteral(" [subLoadDB]"))) {
        currentTransNumber = counter;
        uniqueNumber = identity;
    } else if (!isServer) {
        waitForServer = true; // the desk waits for the server
        return;
    } else {
        // A fresh identity from 0 to 1e8, written with counter 0 and the program version.
        uniqueNumber = long(std::llround(QRandomGenerator::global()->generateDouble() * 1e8));
        const long e = files.writeTransFile(
            dbFile(QStringLiteral("current.trans")), SepChar,
            {QStringLiteral("0"), NumText(uniqueNumber), programVersion(), QStringLiteral("*END")});
        if (e != 0) {
            const QString text = QStringLiteral("Kunde inte skapa 'current.trans', fel ") +
                                 NumText(e) + QStringLiteral(" (") +
                                 describe(e, files.lastError()) + QLatin1Char(')');
            SaveLog(text + QStringLiteral(" [subLoadDB]"));
            showMessage(&m_prompts, text, kTitle, PromptIcon::Exclamation);
            return;
        }
        currentTransNumber = 0;
    }

    // A missing local database (53) is rebuilt without a log line. Other codes are logged with
    // m_chkError's reason first.
    long r = checkDatabase(JaktDB);
    if (r != 0) {
        if (r != 53)
            SaveLog(QStringLiteral("MDB-fil går inte att läsa, fel ") + NumText(r) +
                    QStringLiteral(" Err:") + NumText(m_chkError.number) + QStringLiteral(" (") +
                    m_chkError.description + QStringLiteral(") [subLoadDB]"));
        if (!createLocalDatabase())
            return;
        // This check runs again on the new file, which also points cnstConn at it.
        if (checkDatabase(JaktDB) != 0)
            return;
    }

    auto readTrans = [this]() {
        return db().selectRows(QStringLiteral("SELECT Nr,Id FROM Trans"));
    };
    auto trans = readTrans();
    const bool haveTrans = trans && trans->isOpen() && trans->recordCount() > 0;
    // Only the first row's Id is compared.
    const long dbId = haveTrans ? ValLong(trans->value(0, QStringLiteral("Id")).toString()) : 0;
    // Example: current.trans holds identity 123 and the database holds 456. A new database is made
    // with uniqueNumber 123.
    if (!haveTrans || dbId != uniqueNumber) {
        SaveLog(QStringLiteral("ID-nr i MDB-fil och 'current.trans' stämmer inte! [subLoadDB]"));
        SaveLog(QStringLiteral("Skapar nu en ny MDB-fil. [subLoadDB]"));
        if (!createLocalDatabase())
            return;
    }

    // Confirms that the database in use now opens and sets cnstConn for it.
    if (checkDatabase(JaktDB) != 0)
        return;

    // Numbered files may already lie beyond the counter (a server that stopped before writing
    // current.trans): never hand out a number twice.
    auto numbered = [this](long n) {
        return QFileInfo::exists(dbFile(NumText(n) + QStringLiteral(".trans")));
    };
    bool collides = false;
    if (isServer) {
        // Example: counter 10 with 10.trans and 11.trans present sets writesTransFiles to true and
        // the counter to 12.
        writesTransFiles = numbered(currentTransNumber);
        const double deadline = std::round(m_env.secondsSinceMidnight() + 30);
        while (numbered(currentTransNumber) && m_env.secondsSinceMidnight() < deadline)
            ++currentTransNumber;
        collides = numbered(currentTransNumber);
    } else {
        // firstFree was computed from the same valid counter that got the desk here. qMax keeps
        // the counter when no files lie beyond it.
        writesTransFiles = look.firstFree > currentTransNumber;
        currentTransNumber = qMax(currentTransNumber, look.firstFree);
        collides = look.collides;
    }
    // Handing out a number whose file already exists would overwrite a change, so the load stops
    // here.
    if (collides) {
        const QString text =
            QStringLiteral("Räknare i 'current.trans' krockar med transaktionsfiler.");
        SaveLog(text + QStringLiteral(" [subLoadDB]"));
        showMessage(&m_prompts, text, kTitleLoad, PromptIcon::Exclamation);
        return;
    }

    // The counter of the database in use now: a database made afresh above starts at 0.
    trans = readTrans();
    const long dbNr = (trans && trans->recordCount() > 0)
                          ? ValLong(trans->value(0, QStringLiteral("Nr")).toString())
                          : 0;
    // A database counter ahead of the folder's means the database holds changes the folder does
    // not, so the load stops.
    if (dbNr > currentTransNumber) {
        const QString text = QStringLiteral("Räknare i MDB-fil och 'current.trans' stämmer inte.");
        SaveLog(text + QStringLiteral(" [subLoadDB]"));
        showMessage(&m_prompts, text, kTitleLoad, PromptIcon::Exclamation);
        return;
    }

    fields.clear();
    // CounterFile::counter leaves the value untouched when it fails. A missing, unreadable or
    // out-of-range current.nr therefore leaves the start number at 1.
    nextStartNumber = 1;
    if (!isServer)
        fields = look.currentNr;
    if ((isServer ? files.readTransFile(dbFile(QStringLiteral("current.nr")), SepChar, fields)
                  : look.currentNrRead) == 0 &&
        !CounterFile::counter(fields.value(0), nextStartNumber)) {
        SaveLog(CounterFile::outOfRangeMessage(QStringLiteral("current.nr"), fields.value(0)) +
                QStringLiteral(" [subLoadDB]"));
    }

    // A nonzero code from the view stops the load before any setting is saved.
    const long e = m_view.loadSettingsAndInitForm();
    if (e != 0) {
        SaveLog(QStringLiteral("Fel vid initiering av formulär, fel ") + NumText(e) +
                QStringLiteral(" (") + TransactionFile::errorDescription(e) +
                QStringLiteral(") [subLoadDB]"));
        showMessage(&m_prompts, QStringLiteral("Fel vid initiering av formulär."), kTitleLoad,
                    PromptIcon::Exclamation);
        return;
    }

    // The settings are saved only once every step has passed, so a failed load never stores a
    // folder or database that did not load.
    settings.SaveSetting(kSection, QStringLiteral("Conn"), cnstConn);
    settings.SaveSetting(kSection, QStringLiteral("File"), JaktDB);
    settings.SaveSetting(kSection, QStringLiteral("Path"), DBPath);
    databaseOk = true;
    m_view.updateStat();
}
