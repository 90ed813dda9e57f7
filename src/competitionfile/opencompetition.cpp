/*
 * Rebuilds the competition from a database file the operator picks, on the server only.
 * openCompetitionFile does the checks and asks for the file. rebuildFromFile reads the Trans, Stig
 * and Viza tables through ForeignReader, plans one change per row with planRebuild, and lets the
 * operator leave out rows that cannot be taken. It then backs up the current database and
 * transactions and writes each planned change as a transaction file. It ends by writing current.nr
 * with the next start number and reloading the database folder. Every step works on the shared
 * Exchange, whose view shows the progress.
 */
#include "competitionfile/opencompetition.h"

#include "competitionfile/rebuild.h"
#include "data/competitiondatabase.h"
#include "data/foreignreader.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Vovize Viza");
const QString kTag = QStringLiteral(" [JaktMain.mOppna_Click]");

// The file's table, when it has one with rows.
const Snapshot* usable(const ForeignExchange::Reply& reply, const QString& table) {
    const ForeignExchange::Table* t = reply.table(table);
    // A table counts only when it was found, has an open row set and at least one record; an empty
    // table is treated like a missing one.
    return t && t->found && t->rows && t->rows->isOpen() && t->rows->recordCount() > 0
               ? t->rows.get()
               : nullptr;
}

// Debug.TXT: one line per generated transaction, Windows-1252, CR LF.
class DebugListing {
public:
    // When the file cannot be opened the listing stays silent, and add() then writes nothing.
    explicit DebugListing(const QString& path) : m_file(path) {
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void add(const QStringList& fields) {
        if (m_file.isOpen())
            m_file.write(encodeWindows1252(fields.join(QLatin1Char('\t'))) + "\r\n");
    }

private:
    QFile m_file;
};

void paintDBN(Exchange& x, const QString& text) {
    x.view().setDatabaseCaption(text);
    // Repaints the caption at once, while user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void setUpd(const AdminHooks& hooks, bool on) {
    if (hooks.setUpd)
        hooks.setUpd(on);
}

// Writes one generated transaction; false when it could not be written (logged).
enum class Written { Ok, NoName, Failed };
Written writeTransaction(Exchange& x, const QStringList& fields, DebugListing& listing) {
    const QString name = x.TempFile(QStringLiteral(".trans"));
    // Without a unique temporary name no transaction can be written at all, and the caller treats
    // this as a reason to stop.
    if (name.isEmpty()) {
        x.SaveLog(QStringLiteral("Kunde inte skapa en unik temporär fil!") + kTag);
        return Written::NoName;
    }
    DbError error;
    const long e = x.writeChange(name, fields, error);
    if (e != 0)
        x.SaveLog(QStringLiteral("Kunde inte skriva transaktion, fel ") + NumText(e) +
                  QStringLiteral(" (") + error.description + QLatin1Char(')') + kTag);
    // The row is listed in Debug.TXT even when its write failed.
    listing.add(fields);
    return e == 0 ? Written::Ok : Written::Failed;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // Absolute paths are compared first, ignoring case. Canonical paths, which also resolve links,
    // are compared only when both files exist, since a missing file has no canonical path.
    return fa.absoluteFilePath().compare(fb.absoluteFilePath(), Qt::CaseInsensitive) == 0 ||
           (fa.exists() && fb.exists() &&
            fa.canonicalFilePath().compare(fb.canonicalFilePath(), Qt::CaseInsensitive) == 0);
}

} // namespace

void openCompetitionFile(Exchange& x, const AdminHooks& hooks) {
    Prompts& prompts = x.prompts();
    x.view().setStatus(QString());
    if (!x.isServer) {
        showMessage(&prompts,
                    QStringLiteral("Du kan bara läsa en MDB-fil om denna dator är Vovize Viza "
                                   "server."),
                    kTitle, PromptIcon::Information);
        return;
    }
    if (prompts.message(QStringLiteral("Är du säker på att du vill radera nuvarande databas och "
                                       "bygga en ny databas från en MDB-fil?\n\n") +
                            x.JaktDB,
                        QStringLiteral("Vovize Viza - Öppna MDB-databas"), PromptIcon::Exclamation,
                        PromptButtons::YesNo, 2) != PromptAnswer::Yes)
        return;
    const QString file = prompts.openFileName(QStringLiteral("Öppna Databas"), QString(),
                                              QStringLiteral("Viza databas (*.MDB *.mdb)"));
    // Nothing is done for an empty name or for the bare filter pattern.
    if (file.isEmpty() || file.compare(QStringLiteral("*.MDB"), Qt::CaseInsensitive) == 0)
        return;
    rebuildFromFile(x, hooks, file);
}

void rebuildFromFile(Exchange& x, const AdminHooks& hooks, const QString& file) {
    Prompts& prompts = x.prompts();
    // Rebuilding from the open database itself is refused before anything is read.
    if (sameFile(file, x.JaktDB)) {
        showMessage(&prompts,
                    QStringLiteral("Du valde samma databas som redan är öppen i "
                                   "programmet."),
                    kTitle, PromptIcon::Exclamation);
        return;
    }
    if (!QFileInfo(file).isFile())
        return;

    // The tables are read before anything is changed, in a process of its own: a file that
    // cannot be used, or that takes the reader down, changes nothing, and a file inside the
    // database folder is read before the backup moves it.
    const ForeignReader::Result read = ForeignReader::read(
        file, {QStringLiteral("Trans"), QStringLiteral("Stig"), QStringLiteral("Viza")});
    if (!read.ok) {
        x.SaveLog(QStringLiteral("Filen kan inte läsas: ") + read.failure + QStringLiteral(" '") +
                  file + QStringLiteral("'.") +
                  (read.detail.isEmpty() ? QString() : QStringLiteral(" (") + read.detail + ')') +
                  kTag);
        showMessage(&prompts, QStringLiteral("Filen kan inte läsas: ") + read.failure + '.', kTitle,
                    PromptIcon::Exclamation);
        return;
    }
    const ForeignExchange::Table* trans = read.reply.table(QStringLiteral("Trans"));
    // The version is traced from the first Trans row when that field exists; Trans is used for
    // nothing else here.
    if (trans && trans->found && fieldExists(*trans->rows, QStringLiteral("Ver")))
        x.view().trace(QStringLiteral(" [mOppna_Click] Öppnar MDB version ") +
                       transText(trans->rows->value(0, QStringLiteral("Ver"))));
    const Snapshot* stig = usable(read.reply, QStringLiteral("Stig"));
    if (!stig) {
        x.SaveLog(QStringLiteral("Kan inte läsa STIG-tabell i MDB-filen '") + file +
                  QStringLiteral("'.") + kTag);
        showMessage(&prompts,
                    QStringLiteral("Kan inte läsa STIG-tabell i MDB-filen. Är du säker på att "
                                   "det är en Vovize Viza MDB-fil?"),
                    kTitle, PromptIcon::Information);
        return;
    }
    const Snapshot* viza = usable(read.reply, QStringLiteral("Viza"));
    if (!viza) {
        x.SaveLog(QStringLiteral("Kan inte läsa JAKT-tabell i MDB-filen'") + file +
                  QStringLiteral("'.") + kTag);
        showMessage(&prompts,
                    QStringLiteral("Kan inte läsa JAKT-tabell i MDB-filen. Är du säker på att "
                                   "det är en Vovize Viza MDB-fil?"),
                    kTitle, PromptIcon::Information);
        return;
    }

    // Every row is tried before anything is changed: the operator decides whether the rows
    // the competition cannot take are left out or nothing is done.
    QStringList skipped;
    // planRebuild fills skipped with the file's column names that the database lacks; they are
    // logged after the writes.
    std::vector<PlannedChange> plan = planRebuild(*stig, *viza, skipped);
    const std::vector<RefusedRow> refused = takeRefusedRows(plan);
    if (!refused.empty()) {
        // A No leaves the current competition untouched, since nothing has been backed up or
        // written yet.
        const QString report = refusedRowsReport(refused);
        if (prompts.message(report + QStringLiteral("\nVill du fortsätta utan dem? Svarar du Nej "
                                                    "ändras ingenting."),
                            QStringLiteral("Vovize Viza - Öppna MDB-databas"),
                            PromptIcon::Exclamation, PromptButtons::YesNo,
                            2) != PromptAnswer::Yes) {
            x.SaveLog(QStringLiteral("Öppnade inte MDB '") + file + QStringLiteral("': ") +
                      NumText(long(refused.size())) + QStringLiteral(" rader kan inte tas in.") +
                      kTag);
            return;
        }
        QString rows = report;
        // The report's line breaks become spaces, so the log gets a single line.
        rows.replace(QLatin1Char('\n'), QLatin1Char(' '));
        x.SaveLog(QStringLiteral("Tog inte med från MDB '") + file + QStringLiteral("': ") +
                  rows.simplified() + kTag);
    }

    // Clear the current competition.
    paintDBN(x, QStringLiteral("Rensar DB..."));
    x.BackupMDB();
    x.BackupTrans();
    // The database counts as not loaded until finish() reloads the folder.
    x.databaseOk = false;
    setUpd(hooks, true);
    long nextStartNumber = 0;
    // Debug.TXT is created fresh in the database folder for this rebuild.
    DebugListing listing(x.dbFile(QStringLiteral("Debug.TXT")));

    // Every way out from here reloads, so the desk never stays unloaded with its card's change
    // handling off.
    // The competition's files are written as one group: one sync for all of them.
    x.beginDropGroup();
    // finish closes the drop group, turns setUpd back off and reloads; it runs on both the early
    // return and the normal end.
    auto finish = [&] {
        x.endDropGroup();
        setUpd(hooks, false);
        x.loadDatabaseFolder();
    };

    bool failed = false;
    QElapsedTimer painted; // the progress is painted at most ten times a second
    painted.start();
    // A failed write ends the loop after that row's bookkeeping, but the rest still runs:
    // current.nr is written and the folder is reloaded.
    for (size_t i = 0; i < plan.size() && !failed; ++i) {
        const PlannedChange& c = plan[i];
        const Written w = writeTransaction(x, c.fields, listing);
        // A missing temporary name stops at once, with no current.nr and no success log, only
        // finish().
        if (w == Written::NoName)
            return finish();
        failed = w == Written::Failed;
        // Only Viza rows carry start numbers and progress; rows of the other tables are written
        // and passed over.
        if (c.table != QLatin1String("Viza"))
            continue;
        // Tracks one past the highest start number: with numbers 5, 12 and 7 the next is 13.
        if (c.startNumber >= nextStartNumber)
            nextStartNumber = c.startNumber + 1;
        if (hooks.progress)
            hooks.progress(c.startNr, c.namn);
        x.view().setDatabaseCaption(QStringLiteral("Imp: ") + NumText(c.row));
        // Events are processed at most every 100 ms, so a large file does not spend its time
        // repainting, while the caption is still set for each row.
        if (painted.hasExpired(100)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted.restart();
        }
    }
    if (!skipped.isEmpty())
        x.SaveLog(QStringLiteral("Kolumner som inte finns i databasen togs inte med: ") +
                  skipped.join(QStringLiteral(", ")) + kTag);

    // The next start number follows the highest one in the file; a file without numbers starts
    // at 1, as a new competition does.
    CompetitionDatabase files = x.db();
    // A file without start numbers leaves 0, and qMax makes it 1; the list ends with *END.
    const long e =
        files.writeTransFile(x.dbFile(QStringLiteral("current.nr")), x.SepChar,
                             {NumText(qMax(nextStartNumber, 1L)), QStringLiteral("*END")});
    // A failed current.nr is only logged; the rebuild still finishes.
    if (e != 0)
        x.SaveLog(QStringLiteral("Kunde inte skapa 'current.nr', fel ") + NumText(e) +
                  QStringLiteral(" (") + files.lastError().description + QLatin1Char(')') + kTag);
    x.SaveLog(QStringLiteral("Öppnade MDB '") + file + QLatin1Char('\'') + kTag);
    finish();
    // Set after finish(), so this is the caption left on the view.
    x.view().setDatabaseCaption(QStringLiteral("Startar upd..."));
}
