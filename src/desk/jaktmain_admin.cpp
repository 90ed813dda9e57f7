// The main window's database commands: new, connect, open, import, removal and name search.
// The work is done in the admin room; here the window hands it its card and state.
#include "admin/importshooters.h"
#include "admin/sokruta.h"
#include "competition/competition.h"
#include "competitionfile/opencompetition.h"
#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "shooters/removal.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

// What the database commands do to the card while they work.
AdminHooks deskAdminHooks(JaktMain& w) {
    // Each call builds a fresh set of hooks that capture the window by reference, so they may only
    // run while the window exists.
    AdminHooks h;
    // Lets a database command raise and lower the window's bUpd flag around its own writes to the
    // card.
    h.setUpd = [&w](bool on) { w.bUpd = on; };
    h.clearCard = [&w] { w.ClearTxt(false); };
    // Puts the start number and name being worked on into the first two card fields.
    h.progress = [&w](const QString& startNr, const QString& namn) {
        w.Txt1->setText(startNr);
        w.Txt2->setText(namn);
    };
    return h;
}

// The import's way to the card: the shooters are saved as typed ones would be.
class DeskImportCard : public ImportCard {
public:
    // The card keeps only a reference to the window; mImportDB_Click holds it on the stack for
    // just the length of importShooters.
    explicit DeskImportCard(JaktMain& w) : m_w(w) {}
    // The import goes ahead only when CheckUpdate answers 1; any other answer stops it before
    // anything is written.
    bool readyForImport() override { return m_w.CheckUpdate() == 1; }
    void beginFilling() override {
        m_w.bUpd = true;
        m_w.Txt1->clear();
        m_w.Combo1->setCurrentIndex(0);
        // Clears cardText(2) through cardText(6), five fields; Txt1 and the class combo are reset
        // on the lines above.
        for (int i = 2; i <= 6; ++i)
            m_w.cardText(i)->clear();
    }
    void clearCard() override { m_w.ClearTxt(false); }
    // bUpd is held true while the six fields are written and lowered at the end; the start number
    // field gets "0".
    void fillCard(const Shooter& s) override {
        m_w.bUpd = true;
        m_w.Txt2->setText(s.namn);
        m_w.Txt3->setText(s.adress);
        m_w.Txt4->setText(s.postadress);
        m_w.Txt5->setText(s.telefon);
        m_w.Txt6->setText(s.klubb);
        m_w.Combo1->setCurrentIndex(s.classPos);
        m_w.Txt1->setText(QStringLiteral("0"));
        m_w.bUpd = false;
    }
    // Reads the card back in the order the Shooter is built from: name, address, postal address,
    // phone, club, class index.
    Shooter shownShooter() const override {
        return {m_w.Txt2->text(), m_w.Txt3->text(), m_w.Txt4->text(),
                m_w.Txt5->text(), m_w.Txt6->text(), m_w.Combo1->currentIndex()};
    }
    // Saves through the same SaveHunter call used for cards typed by hand.
    void saveWithoutNumber() override { m_w.SaveHunter(false, true, false); }
    // With paintNow the DBN label is repainted at once, so the text shows even while the import
    // keeps running without a return to the event loop.
    void showProgress(const QString& text, bool paintNow) override {
        m_w.DBN->setText(text);
        if (paintNow)
            m_w.DBN->repaint();
    }
    void showStatus(const QString& text) override { m_w.lblStatus->setText(text); }

private:
    JaktMain& m_w;
};

void JaktMain::mNydb_Click() {
    newLocalDatabase(*m_exchange, deskAdminHooks(*this));
}

void JaktMain::mOpenURL_Click() {
    connectToServer(*m_exchange);
}

void JaktMain::mOppna_Click() {
    openCompetitionFile(*m_exchange, deskAdminHooks(*this));
}

void JaktMain::mImportDB_Click() {
    DeskImportCard card(*this);
    importShooters(m_competition, card);
}

void JaktMain::mSok_Click() {
    // An answer of 2 from CheckUpdate opens no search.
    if (CheckUpdate() == 2)
        return; // the card stays open with its edits
    // The search window is made once as a child and found again with findChild, so its four
    // connections are only made on first use.
    auto* sok = findChild<SokRuta*>();
    if (!sok) {
        sok = new SokRuta(m_competition, this);
        connect(sok, &SokRuta::returnedToDesk, this, [this] {
            activateWindow();
            regainActivation();
        });
        connect(sok, &SokRuta::cancelled, this,
                [this] { Picture1->setFocus(Qt::OtherFocusReason); });
        connect(sok, &SokRuta::unnumberedShooterChosen, this, [this](long id) {
            m_exchange->NyttNr();
            ShowID(id);
            lSokID = id; // the registration removes this row once it has its number
            Picture1->setFocus(Qt::OtherFocusReason);
        });
        connect(sok, &SokRuta::startNumberChosen, this, [this](long nr, long trail) {
            STxt1.clear(); // the lookup below counts as a change of number
            Txt1->setText(NumText(nr));
            if (trail != 0)
                m_competition.switchTrail(trail); // ShowDBN follows
            // Runs the same path as leaving the number field after typing the number by hand.
            Txt1_LostFocus();
        });
    }
    sok->showSearch();
}

void JaktMain::mTabort_Click() {
    Exchange& x = *m_exchange;
    const QString title = QStringLiteral("Borttagning av skytt ur databas");
    // Any answer but 0 from ShowCardNr means no card was found for the typed number, and the
    // removal stops there.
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
    // The removal request goes into a unique temporary ".del" file; an empty name means none could
    // be made, which is logged without a word to the operator.
    const QString file = x.TempFile(QStringLiteral(".del"));
    if (file.isEmpty()) {
        x.SaveLog(QStringLiteral("Kunde inte skapa en unik temporär del-fil! [mTaBort]"));
        return;
    }
    DbError error;
    // The request names the trimmed start number from Txt1 and the current trail x.lStigID; any
    // nonzero result comes back as r, with its text in error.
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
    // Only after writeChange returns 0 is the card cleared and NyttNr called.
    ClearTxt();
    x.NyttNr();
}
