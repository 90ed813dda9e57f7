#include "admin/importshooters.h"

#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "exchange/transactionfile.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "shooters/importlist.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kTitle = QStringLiteral("Vovize Viza Import");

void paintNow(QLabel* label, const QString& text) {
    label->setText(text);
    label->repaint();
}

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
bool alreadyThere(JaktMain& w) {
    const ImportList::DuplicateQuery q = ImportList::duplicateQuery(
        w.Txt2->text(), w.Txt3->text(), w.Txt4->text(), w.Combo1->currentIndex() + 1);
    clsDB db = w.exchange().db();
    const auto found = db.fncSelect(q.sql, q.params);
    return found && found->recordCount() > 0;
}

void emptyCard(JaktMain& w) {
    w.Txt1->clear();
    w.Combo1->setCurrentIndex(0);
    for (int i = 2; i <= 6; ++i)
        w.cardText(i)->clear();
}

} // namespace

void importShooters(JaktMain& w) {
    Exchange& x = w.exchange();
    Prompts& prompts = w.prompts();
    // Unsaved edits are dealt with first: the import fills the card.
    if (w.CheckUpdate() != 1)
        return;
    const QString path = prompts.openFileName(QStringLiteral("Importera Databas"), QString(),
                                              QStringLiteral("TAB-separerad textfil databas "
                                                             "(*.TXT *.txt)"));
    if (path.isEmpty() || path.compare(QStringLiteral("*.TXT"), Qt::CaseInsensitive) == 0)
        return;

    w.bUpd = true;
    emptyCard(w);
    auto stop = [&w] { w.ClearTxt(false); }; // leaves the card's change handling on again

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
        w.lblStatus->setText(QStringLiteral("Import avbruten då inga fält hittades i importfilen"));
        return stop();
    }
    if (prompts.message(columns.report() + QStringLiteral("\n\nVill du starta importen?"),
                        QStringLiteral("Import av skyttar"), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes) {
        w.lblStatus->setText(QStringLiteral("Import avbruten av användaren"));
        return stop();
    }
    paintNow(w.DBN, QStringLiteral("Importerar..."));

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
        const long home = x.lStigID;
        const long trails = w.Info().scrAntStigar;
        for (int i = 1; i < lines.size(); ++i) {
            const ImportList::Record r = ImportList::record(lines.at(i), columns);
            if (!r.hasName)
                continue; // a blank line, or one without a name
            w.bUpd = true;
            w.Txt2->setText(r.namn);
            w.Txt3->setText(r.adress);
            w.Txt4->setText(r.postadress);
            w.Txt5->setText(r.telefon);
            w.Txt6->setText(r.klubb);
            w.Combo1->setCurrentIndex(r.classPos);
            w.Txt1->setText(QStringLiteral("0"));
            w.bUpd = false;
            if (!alreadyThere(w)) {
                ++counter;
                // A trail number the competition has places the shooter there; any other
                // value leaves the shooter on this desk's trail.
                x.lStigID = (columns.has(ImportList::StigID) && r.stigID >= 1 && r.stigID <= trails)
                                ? r.stigID
                                : home;
                w.SaveHunter(false, true, false);
                x.lStigID = home;
            }
            w.DBN->setText(QStringLiteral("Import: ") + NumText(counter));
            if (painted.hasExpired(100)) {
                w.DBN->repaint();
                painted.restart();
            }
            w.ClearTxt(false);
        }
    }
    w.ClearTxt(false);
    reportUnclosedQuote();
    w.lblStatus->setText(QStringLiteral("Importerade ") + NumText(counter) +
                         (counter == 1 ? QStringLiteral(" skytt") : QStringLiteral(" skyttar")));
}
