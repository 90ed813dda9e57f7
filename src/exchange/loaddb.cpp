#include "exchange/exchange.h"

#include "data/clsdb.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"
#include "platform/version.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>

namespace {
const QString kSection = QStringLiteral("DB");
const QString kTitle = QStringLiteral("Vovize Viza");
const QString kTitleLoad = QStringLiteral("Vovize Viza, subLoadDB");
} // namespace

QString Exchange::describe(long number, const DbError& error) {
    if (error.number == number && !error.description.isEmpty())
        return error.description;
    return TransactionFile::errorDescription(number);
}

long Exchange::fncChkDB(const QString& DB_Filename) {
    m_chkError = DbError{};
    if (!QFileInfo::exists(DB_Filename))
        return 53;
    cnstConn = clsDB::connectionString(DB_Filename);
    // Any file no connection opens on (not a database, unreadable, a folder) is 1, not 11.
    m_chkError = clsDB::openError(DB_Filename);
    if (m_chkError.isError()) {
        showMessage(&m_prompts,
                    QStringLiteral("Kunde inte hitta någon lämplig databasdrivrutin. Installera "
                                   "OLEDB 3.51 eller 4.0!"),
                    QStringLiteral("Fel vid försök att öppna databasen"), PromptIcon::Critical);
        return 1;
    }
    clsDB probe(cnstConn, &m_prompts);
    const auto stig = probe.fncSelect(QStringLiteral("SELECT Stigar FROM Stig WHERE StigID=1"));
    if (stig && stig->isOpen())
        return 0;
    m_chkError = probe.lastError();
    return 11;
}

bool Exchange::createLocalDatabase() {
    JaktDB = joinPath(m_env.programDir(), QStringLiteral("Viza.MDB"));
    BackupMDB();
    NewDatabaseValues values;
    values.lUniqueNr = lUniqueNr;
    values.version = programVersion();
    values.programDir = m_env.programDir();
    values.klubb = InfoKlubb;
    values.datum = m_env.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    clsDB creator(QString(), &m_prompts);
    const long c = creator.fncCreateMDB(JaktDB, values);
    if (c != 0) {
        const DbError& e = creator.lastError();
        SaveLog(QStringLiteral("Kunde inte skapa tom MDB-fil (") + JaktDB +
                QStringLiteral("), fel ") + NumText(c) + QStringLiteral(" Err:") +
                NumText(e.number) + QStringLiteral(" (") + e.description +
                QStringLiteral(") [subLoadDB]"));
        return false;
    }
    return true;
}

void Exchange::subLoadDB() {
    bDBOK = false;
    bLostConn = false;
    bWaitForServer = false;

    SettingsStore& settings = m_env.settings();
    DBPath = settings.GetSetting(kSection, QStringLiteral("Path"));
    if (DBPath.isEmpty())
        DBPath = joinPath(m_env.programDir(), QStringLiteral("JaktDB"));

    JaktDB = joinPath(m_env.programDir(), QStringLiteral("Viza.MDB"));
    if (fncTestRW(m_env.programDir()) != 0) {
        JaktDB = joinPath(m_env.tempDir(), QStringLiteral("Viza.MDB"));
        if (fncTestRW(m_env.tempDir()) != 0)
            return;
    }

    m_view.showForm(false);
    bIsSrv = !isSharePath(DBPath);

    if (bIsSrv) {
        QDir().mkpath(dbDir());
        for (const char* sub : {"RW", "Err", "Logs"})
            QDir().mkpath(dbFile(QLatin1String(sub)));
        if (fncTestRW(dbFile(QStringLiteral("RW"))) != 0)
            return;
    }

    clsDB files(QString(), &m_prompts);
    QStringList fields;
    if (files.fncReadTrans(dbFile(QStringLiteral("current.trans")), SepChar, fields) == 0 &&
        fields.size() >= 2) {
        lCurrentTrans = ValLong(fields[0]);
        lUniqueNr = ValLong(fields[1]);
    } else if (!bIsSrv) {
        bWaitForServer = true; // the desk waits for the server
        return;
    } else {
        lUniqueNr = long(std::llround(QRandomGenerator::global()->generateDouble() * 1e8));
        const long e = files.fncWriteTrans(
            dbFile(QStringLiteral("current.trans")), SepChar,
            {QStringLiteral("0"), NumText(lUniqueNr), programVersion(), QStringLiteral("*END")});
        if (e != 0) {
            const QString text = QStringLiteral("Kunde inte skapa 'current.trans', fel ") +
                                 NumText(e) + QStringLiteral(" (") +
                                 describe(e, files.lastError()) + QLatin1Char(')');
            SaveLog(text + QStringLiteral(" [subLoadDB]"));
            showMessage(&m_prompts, text, kTitle, PromptIcon::Exclamation);
            return;
        }
        lCurrentTrans = 0;
    }

    long r = fncChkDB(JaktDB);
    if (r != 0) {
        if (r != 53)
            SaveLog(QStringLiteral("MDB-fil går inte att läsa, fel ") + NumText(r) +
                    QStringLiteral(" Err:") + NumText(m_chkError.number) + QStringLiteral(" (") +
                    m_chkError.description + QStringLiteral(") [subLoadDB]"));
        if (!createLocalDatabase())
            return;
        if (fncChkDB(JaktDB) != 0)
            return;
    }

    auto readTrans = [this]() { return db().fncSelect(QStringLiteral("SELECT Nr,Id FROM Trans")); };
    auto trans = readTrans();
    const bool haveTrans = trans && trans->isOpen() && trans->recordCount() > 0;
    const long dbId = haveTrans ? ValLong(trans->value(0, QStringLiteral("Id")).toString()) : 0;
    if (!haveTrans || dbId != lUniqueNr) {
        SaveLog(QStringLiteral("ID-nr i MDB-fil och 'current.trans' stämmer inte! [subLoadDB]"));
        SaveLog(QStringLiteral("Skapar nu en ny MDB-fil. [subLoadDB]"));
        if (!createLocalDatabase())
            return;
    }

    if (fncChkDB(JaktDB) != 0)
        return;

    // Numbered files may already lie beyond the counter (a server that stopped before writing
    // current.trans): never hand out a number twice.
    auto numbered = [this](long n) {
        return QFileInfo::exists(dbFile(NumText(n) + QStringLiteral(".trans")));
    };
    bWriteTrans = numbered(lCurrentTrans);
    const double deadline = std::round(m_env.secondsSinceMidnight() + 30);
    while (numbered(lCurrentTrans) && m_env.secondsSinceMidnight() < deadline)
        ++lCurrentTrans;
    if (numbered(lCurrentTrans)) {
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
    if (dbNr > lCurrentTrans) {
        const QString text = QStringLiteral("Räknare i MDB-fil och 'current.trans' stämmer inte.");
        SaveLog(text + QStringLiteral(" [subLoadDB]"));
        showMessage(&m_prompts, text, kTitleLoad, PromptIcon::Exclamation);
        return;
    }

    fields.clear();
    if (files.fncReadTrans(dbFile(QStringLiteral("current.nr")), SepChar, fields) == 0)
        lStartNr = ValLong(fields.value(0));
    else
        lStartNr = 1;

    const long e = m_view.loadSettingsAndInitForm();
    if (e != 0) {
        SaveLog(QStringLiteral("Fel vid initiering av formulär, fel ") + NumText(e) +
                QStringLiteral(" (") + TransactionFile::errorDescription(e) +
                QStringLiteral(") [subLoadDB]"));
        showMessage(&m_prompts, QStringLiteral("Fel vid initiering av formulär."), kTitleLoad,
                    PromptIcon::Exclamation);
        return;
    }

    settings.SaveSetting(kSection, QStringLiteral("Conn"), cnstConn);
    settings.SaveSetting(kSection, QStringLiteral("File"), JaktDB);
    settings.SaveSetting(kSection, QStringLiteral("Path"), DBPath);
    bDBOK = true;
    m_view.updateStat();
}
