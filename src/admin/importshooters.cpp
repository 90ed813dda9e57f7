#include "admin/importshooters.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "exchange/transactionfile.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "shooters/importlist.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

const QString kTitle = QStringLiteral("Vovize Viza Import");

bool readFile(const QString& path, QByteArray& bytes, Prompts& prompts) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        return true;
    }
    const DbError e = TransactionFile::fileError(file.error(), path);
    showMessage(&prompts,
                QStringLiteral("Kunde inte importera databas, fel: ") + NumText(e.number) +
                    QStringLiteral(" (") + e.description + QLatin1Char(')'),
                kTitle, PromptIcon::Exclamation);
    return false;
}

// Whether the shooter is already in this computer's database.
bool alreadyThere(Exchange& x, const ImportCard::Shooter& s) {
    const ImportList::DuplicateQuery q =
        ImportList::duplicateQuery(s.namn, s.adress, s.postadress, s.classPos + 1);
    CompetitionDatabase db = x.db();
    const auto found = db.selectRows(q.sql, q.params);
    return found && found->recordCount() > 0;
}

} // namespace

void importShooters(Competition& competition, ImportCard& card) {
    Exchange& x = competition.exchange();
    Prompts& prompts = competition.prompts();
    // Unsaved edits are dealt with first: the import fills the card.
    if (!card.readyForImport())
        return;
    const QString path = prompts.openFileName(QStringLiteral("Importera Databas"), QString(),
                                              QStringLiteral("TAB-separerad textfil databas "
                                                             "(*.TXT *.txt)"));
    if (path.isEmpty() || path.compare(QStringLiteral("*.TXT"), Qt::CaseInsensitive) == 0)
        return;

    card.beginFilling();
    auto stop = [&card] { card.clearCard(); }; // leaves the card's change handling on again

    QByteArray bytes;
    if (!readFile(path, bytes, prompts))
        return stop();
    const ImportList::Table table = ImportList::table(ImportList::decode(bytes));
    const QList<QStringList>& lines = table.rows;
    // A quote that never closes leaves the rest of the file in one cell: nobody from that line
    // on is taken, and the operator is told where to look.
    const auto reportUnclosedQuote = [&] {
        if (table.unclosedQuoteLine > 0)
            showMessage(&prompts,
                        QStringLiteral("Fel i importfilen på rad ") +
                            NumText(table.unclosedQuoteLine) +
                            QStringLiteral(": ett citattecken (\") avslutas aldrig. Inga skyttar "
                                           "från den raden och framåt har importerats."),
                        kTitle, PromptIcon::Exclamation);
    };
    const ImportList::Columns columns = ImportList::header(lines.value(0));
    if (!columns.any()) {
        reportUnclosedQuote();
        card.showStatus(QStringLiteral("Import avbruten då inga fält hittades i importfilen"));
        return stop();
    }
    if (prompts.message(columns.report() + QStringLiteral("\n\nVill du starta importen?"),
                        QStringLiteral("Import av skyttar"), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes) {
        card.showStatus(QStringLiteral("Import avbruten av användaren"));
        return stop();
    }
    card.showProgress(QStringLiteral("Importerar..."), true);

    long counter = 0;
    QElapsedTimer painted; // the progress is painted at most ten times a second
    painted.start();
    if (!columns.has(ImportList::Namn)) {
        showMessage(&prompts,
                    QStringLiteral("Fel vid import av databas. Hittade inte rubriker i "
                                   "importfilen."),
                    kTitle, PromptIcon::Exclamation);
    } else {
        // The shooters go out as one group: one sync for the whole list.
        const Exchange::DropGroup group(x);
        const long home = x.trailId;
        const long trails = competition.trailCount();
        for (int i = 1; i < lines.size(); ++i) {
            const ImportList::Record r = ImportList::record(lines.at(i), columns);
            if (!r.hasName)
                continue; // a blank line, or one without a name
            card.fillCard({r.namn, r.adress, r.postadress, r.telefon, r.klubb, r.classPos});
            if (!alreadyThere(x, card.shownShooter())) {
                ++counter;
                // A trail number the competition has places the shooter there; any other
                // value leaves the shooter on this desk's trail.
                x.trailId = (columns.has(ImportList::StigID) && r.stigID >= 1 && r.stigID <= trails)
                                ? r.stigID
                                : home;
                card.saveWithoutNumber();
                x.trailId = home;
            }
            const bool paint = painted.hasExpired(100);
            card.showProgress(QStringLiteral("Import: ") + NumText(counter), paint);
            if (paint)
                painted.restart();
            card.clearCard();
        }
    }
    card.clearCard();
    reportUnclosedQuote();
    card.showStatus(QStringLiteral("Importerade ") + NumText(counter) +
                    (counter == 1 ? QStringLiteral(" skytt") : QStringLiteral(" skyttar")));
}
