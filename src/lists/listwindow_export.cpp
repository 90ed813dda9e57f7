// Export of the list now shown to a TAB-separated text file.
#include "lists/listwindow.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "results/listexport.h"
#include "results/listquery.h"

#include <QFile>
#include <QFileInfo>

void ListWindow::onExportList() {
    // No export runs while a print job is active.
    if (m_printing)
        return;
    Prompts& prompts = m_competition.prompts();
    Exchange& x = m_competition.exchange();
    QString name =
        prompts.saveFileName(QStringLiteral("Exportera Databas"), QStringLiteral("*.TXT"),
                             QStringLiteral("TAB-separerad textfil databas (*.TXT)"));
    if (name.isEmpty())
        return; // a cancelled dialog ends the export quietly
    name = ListExport::withTxtExtension(name);
    // Any answer other than Yes leaves the existing file untouched.
    if (QFileInfo::exists(name) &&
        prompts.message(QStringLiteral("Filen finns redan och kommer att skrivas över! ") +
                            QStringLiteral("Vill du fortsätta?"),
                        QStringLiteral("Export: Varning!"), PromptIcon::Exclamation,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
        return;

    // count stays 0 on every failed path, so the closing message reports 0 exported.
    long count = 0;
    long errorNumber = 0;
    QString description;
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorNumber = 75; // path/file access error
        description = file.errorString();
    } else {
        CompetitionDatabase db = x.db();
        const auto rows = ListQuery::run(db, listSql);
        if (!rows) {
            // If the database gives no error number, -1 is used so that the failure still counts
            // as an error.
            errorNumber = db.lastError().number ? db.lastError().number : -1;
            description = db.lastError().description;
        } else if (rows->recordCount() == 0) {
            showMessage(&prompts, QStringLiteral("Inget att exportera!"), QStringLiteral("Export"),
                        PromptIcon::Information);
        } else {
            // Only the columns currently shown in the grid are written.
            count = ListExport::write(file, *rows, ListRows::gridColumns(columns()));
            // A negative count or a failed flush means the write was refused. A negative count is
            // reported as 0.
            if (count < 0 || !file.flush()) {
                count = count < 0 ? 0 : count;
                errorNumber = 61; // disk full or write refused
                description = file.errorString();
            }
        }
    }
    if (errorNumber != 0) {
        showMessage(&prompts,
                    QStringLiteral("Fel ") + QString::number(errorNumber) +
                        QStringLiteral(" vid export (") + description + QLatin1Char(')'),
                    QStringLiteral("Export av skyttar"), PromptIcon::Exclamation);
        // Every failure is also written to the log along with the menu handler's name.
        x.SaveLog(QStringLiteral("Fel vid export av lista, fel ") + QString::number(errorNumber) +
                  QStringLiteral(" (") + description +
                  QStringLiteral(") [JaktList.mExportLista_Click]"));
    }
    file.close();
    // Shown on every path past the file dialog and the overwrite question, even after an error
    // message.
    showMessage(&prompts,
                QStringLiteral("Export av ") + QString::number(count) +
                    QStringLiteral(" skyttar klar!"),
                QStringLiteral("Export av skyttar"), PromptIcon::Information);
}
