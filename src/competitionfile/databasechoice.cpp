// Choosing the competition a computer works with: a new empty one here, or the one of a server.
#include "competitionfile/opencompetition.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Vovize Viza");

QString programFolderDB(const Exchange& x) {
    return joinPath(x.env().programDir(), QStringLiteral("JaktDB"));
}

bool sameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

void newLocalDatabase(Exchange& x, const AdminHooks& hooks) {
    Prompts& prompts = x.prompts();
    if (isSharePath(x.env().programDir())) {
        showMessage(&prompts,
                    QStringLiteral("Du kan bara skapa en ny databas om programmet startas från en "
                                   "lokal disk."),
                    kTitle, PromptIcon::Information);
        return;
    }
    if (prompts.message(QStringLiteral("Är du säker på att du vill radera hela databasen och "
                                       "skapa en ny?\n\n") +
                            x.JaktDB,
                        QStringLiteral("Vovize Viza - Ny databas"), PromptIcon::Exclamation,
                        PromptButtons::YesNo, 2) != PromptAnswer::Yes)
        return;
    x.BackupMDB();
    const QString oldPath = x.DBPath;
    const bool wasLocal = !oldPath.isEmpty() && !isSharePath(oldPath);
    if (wasLocal)
        x.BackupTrans();
    const QString newPath = programFolderDB(x);
    // A competition left in the program folder's own JaktDB (this computer was a desk since)
    // would replay into the new, empty database: it goes into a backup folder too. A share is
    // never touched.
    if (!wasLocal || !sameFolder(x.dbDir(), newPath)) {
        x.DBPath = newPath;
        x.BackupTrans();
    }
    x.env().settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), newPath);
    x.loadDatabaseFolder();
    x.SaveLog(QStringLiteral("Skapade en ny tom databas [JaktMain.mNydb_Click]"));
    if (hooks.clearCard)
        hooks.clearCard();
}

void connectToServer(Exchange& x) {
    Prompts& prompts = x.prompts();
    const QString answer =
        prompts
            .input(QStringLiteral("Vad heter servern (datornamnet)? Skriv C: för att ansluta till "
                                  "din lokala dator."),
                   QStringLiteral("Anslut till Vovize Viza server"), QStringLiteral("srv"))
            .trimmed();
    if (answer.isEmpty())
        return;
    // The answer names a computer, never a path.
    if (answer.contains(QLatin1Char('\\')) || answer.contains(QLatin1Char('/')) ||
        answer.contains(QStringLiteral(".."))) {
        showMessage(&prompts,
                    QStringLiteral("Skriv bara datornamnet på servern, utan \\, / eller .."),
                    kTitle, PromptIcon::Information);
        return;
    }
    x.view().setDatabaseCaption(QStringLiteral("Kopplar..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString path = answer.compare(QStringLiteral("C:"), Qt::CaseInsensitive) == 0
                             ? programFolderDB(x)
                             : QStringLiteral("\\\\") + answer + QStringLiteral("\\JaktDB");
    x.env().settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), path);
    x.loadDatabaseFolder();
    if (!x.databaseOk && !x.isServer) {
        // The desk keeps trying on its own; say so instead of leaving "Kopplar...".
        x.view().setDatabaseCaption(QStringLiteral("Väntar på server..."));
        showMessage(&prompts,
                    QStringLiteral("Kunde inte nå databasen på servern ") + answer +
                        QStringLiteral(". Programmet fortsätter att försöka ansluta."),
                    kTitle, PromptIcon::Information);
    }
}
