// The main window's database commands: new, connect, open, import, removal and name search.
// The work is done in the admin room; here the window hands it its card and state.
#include "admin/importshooters.h"
#include "admin/sokruta.h"
#include "competitionfile/opencompetition.h"
#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "shooters/removal.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

AdminHooks hooksOf(JaktMain& w) {
    AdminHooks h;
    h.setUpd = [&w](bool on) { w.bUpd = on; };
    h.clearCard = [&w] { w.ClearTxt(false); };
    h.progress = [&w](const QString& startNr, const QString& namn) {
        w.Txt1->setText(startNr);
        w.Txt2->setText(namn);
    };
    return h;
}

} // namespace

void JaktMain::mNydb_Click() {
    newLocalDatabase(*m_exchange, hooksOf(*this));
}

void JaktMain::mOpenURL_Click() {
    connectToServer(*m_exchange);
}

void JaktMain::mOppna_Click() {
    openCompetitionFile(*m_exchange, hooksOf(*this));
}

void JaktMain::mImportDB_Click() {
    importShooters(*this);
}

void JaktMain::mSok_Click() {
    if (CheckUpdate() == 2)
        return; // the card stays open with its edits
    auto* sok = findChild<SokRuta*>();
    if (!sok)
        sok = new SokRuta(*this);
    sok->showSearch();
}

void JaktMain::mTabort_Click() {
    Exchange& x = *m_exchange;
    const QString title = QStringLiteral("Borttagning av skytt ur databas");
    if (ShowCardNr(Txt1->text()) != 0) {
        m_prompts.message(QStringLiteral("Skytten du vill ta bort finns inte!"), title,
                          PromptIcon::Information, PromptButtons::OK);
        return;
    }
    if (m_prompts.message(QStringLiteral("Är du säker på att du vill radera ") + Txt2->text() +
                              QStringLiteral(" från ") + m_info.trailName(x.lStigID) +
                              QLatin1Char('?'),
                          QStringLiteral("Ta bort skytt ur databasen"), PromptIcon::Exclamation,
                          PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    const QString file = x.TempFile(QStringLiteral(".del"));
    if (file.isEmpty()) {
        x.SaveLog(QStringLiteral("Kunde inte skapa en unik temporär del-fil! [mTaBort]"));
        return;
    }
    DbError error;
    const long r =
        x.writeChange(file, Removal::byStartNr(ValLong(Txt1->text().trimmed()), x.lStigID), error);
    if (r != 0) {
        // Not removed: the card stays, and the operator is told so.
        const QString text = QStringLiteral("Kunde inte skapa raderingsbegäran, fel ") +
                             NumText(r) + QStringLiteral(" (") + error.description +
                             QLatin1Char(')');
        x.SaveLog(text + QStringLiteral(" [mTaBort]"));
        showMessage(&m_prompts, text, title, PromptIcon::Exclamation);
        return;
    }
    ClearTxt();
    x.NyttNr();
}
