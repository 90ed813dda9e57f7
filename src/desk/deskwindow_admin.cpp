// The main window's database commands: new, connect, open, import, removal and name search.
// The work is done in the admin room; here the window hands it its card and state.
#include "admin/importshooters.h"
#include "admin/searchwindow.h"
#include "competition/competition.h"
#include "competitionfile/opencompetition.h"
#include "data/competitiondatabase.h"
#include "desk/deskwindow.h"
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
AdminHooks deskAdminHooks(DeskWindow& w) {
    // The lambdas capture the window by reference, so these hooks are only valid while that window
    // lives; each command below builds a fresh set for its single call.
    AdminHooks h;
    // setUpd only raises or lowers the window's m_fillingCard flag and leaves the card fields as
    // they are.
    h.setUpd = [&w](bool on) { w.m_fillingCard = on; };
    h.clearCard = [&w] { w.clearCardFields(false); };
    // progress writes the shooter's start number and name straight into the card edits and does
    // not touch m_fillingCard.
    h.progress = [&w](const QString& startNr, const QString& namn) {
        w.startNumberEdit->setText(startNr);
        w.nameEdit->setText(namn);
    };
    return h;
}

// The import's way to the card: the shooters are saved as typed ones would be.
class DeskImportCard : public ImportCard {
public:
    // The card holds the window by reference, so it must not outlive it; onImportShooters keeps it
    // on the stack for the length of one import.
    explicit DeskImportCard(DeskWindow& w) : m_w(w) {}
    // Only an answer of 1 from CheckUpdate counts as ready; any other answer reports the card as
    // not ready for the import.
    bool readyForImport() override { return m_w.CheckUpdate() == 1; }
    // Raises m_fillingCard and leaves it raised, then empties the start number, selects the first
    // class and clears card texts 2 through 6, five fields in all.
    void beginFilling() override {
        m_w.m_fillingCard = true;
        m_w.startNumberEdit->clear();
        m_w.classCombo->setCurrentIndex(0);
        for (int i = 2; i <= 6; ++i)
            m_w.cardText(i)->clear();
    }
    void clearCard() override { m_w.clearCardFields(false); }
    // The flag is raised around the writes and lowered at the end, so it is down after every fill,
    // even after beginFilling left it up.
    void fillCard(const Shooter& s) override {
        m_w.m_fillingCard = true;
        m_w.nameEdit->setText(s.namn);
        m_w.addressEdit->setText(s.adress);
        m_w.postalAddressEdit->setText(s.postadress);
        m_w.phoneEdit->setText(s.telefon);
        m_w.clubEdit->setText(s.klubb);
        m_w.classCombo->setCurrentIndex(s.classPos);
        // A start number of "0" is written so that the shooter is saved without a number.
        m_w.startNumberEdit->setText(QStringLiteral("0"));
        m_w.m_fillingCard = false;
    }
    // The values are listed as name, address, postal address, phone, club and class index; this
    // order must match the member order of Shooter.
    Shooter shownShooter() const override {
        return {m_w.nameEdit->text(),  m_w.addressEdit->text(), m_w.postalAddressEdit->text(),
                m_w.phoneEdit->text(), m_w.clubEdit->text(),    m_w.classCombo->currentIndex()};
    }
    // The imported shooter goes through the same SaveHunter path as a typed card.
    void saveWithoutNumber() override { m_w.SaveHunter(false, true, false); }
    // With paintNow the caption is repainted at once instead of waiting for the next event-loop
    // pass, so the progress shows while a long import runs.
    void showProgress(const QString& text, bool paintNow) override {
        m_w.databaseCaption->setText(text);
        if (paintNow)
            m_w.databaseCaption->repaint();
    }
    void showStatus(const QString& text) override { m_w.statusLabel->setText(text); }

private:
    DeskWindow& m_w;
};

void DeskWindow::onNewDatabase() {
    newLocalDatabase(*m_exchange, deskAdminHooks(*this));
}

void DeskWindow::onConnectToServer() {
    connectToServer(*m_exchange);
}

void DeskWindow::onOpenDatabase() {
    openCompetitionFile(*m_exchange, deskAdminHooks(*this));
}

void DeskWindow::onImportShooters() {
    DeskImportCard card(*this);
    importShooters(m_competition, card);
}

void DeskWindow::onSearchName() {
    // An answer of 2 from CheckUpdate leaves the card with its edits and opens no search.
    if (CheckUpdate() == 2)
        return; // the card stays open with its edits
    // One SearchWindow child is kept and reused, so its signals are connected only once, when it
    // is first created.
    auto* sok = findChild<SearchWindow*>();
    if (!sok) {
        sok = new SearchWindow(m_competition, this);
        connect(sok, &SearchWindow::returnedToDesk, this, [this] {
            activateWindow();
            regainActivation();
        });
        connect(sok, &SearchWindow::cancelled, this,
                [this] { focusParking->setFocus(Qt::OtherFocusReason); });
        // The number counter is prepared with NyttNr before the chosen shooter is loaded into the
        // card by its row id.
        connect(sok, &SearchWindow::unnumberedShooterChosen, this, [this](long id) {
            m_exchange->NyttNr();
            ShowID(id);
            searchRowId = id; // the registration removes this row once it has its number
            focusParking->setFocus(Qt::OtherFocusReason);
        });
        connect(sok, &SearchWindow::startNumberChosen, this, [this](long nr, long trail) {
            savedStartNr.clear(); // the lookup below counts as a change of number
            startNumberEdit->setText(NumText(nr));
            if (trail != 0)
                m_competition.switchTrail(trail); // showDatabaseCaption follows
            // Called directly so that the typed number is looked up just as if the operator had
            // left the field.
            onStartNumberFocusOut();
        });
    }
    sok->showSearch();
}

void DeskWindow::onRemoveShooter() {
    Exchange& x = *m_exchange;
    const QString title = QStringLiteral("Borttagning av skytt ur databas");
    // ShowCardNr must return 0 for the number on the card; any other result means no shooter to
    // remove, and nothing is written.
    if (ShowCardNr(startNumberEdit->text()) != 0) {
        m_prompts.message(QStringLiteral("Skytten du vill ta bort finns inte!"), title,
                          PromptIcon::Information, PromptButtons::OK);
        return;
    }
    // Anything other than Yes to the question ends the command with the card untouched.
    if (m_prompts.message(QStringLiteral("Är du säker på att du vill radera ") + nameEdit->text() +
                              QStringLiteral(" från ") + m_info.trailName(x.trailId) +
                              QLatin1Char('?'),
                          QStringLiteral("Ta bort skytt ur databasen"), PromptIcon::Exclamation,
                          PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    const QString file = x.TempFile(QStringLiteral(".del"));
    // An empty name means no unique temporary file could be made; this is only logged, and the
    // operator sees no message.
    if (file.isEmpty()) {
        x.SaveLog(QStringLiteral("Kunde inte skapa en unik temporär del-fil! [mTaBort]"));
        return;
    }
    DbError error;
    // The removal request names the shooter by start number and the current trail; a non-zero
    // result means the request was not written.
    const long r = x.writeChange(
        file, Removal::byStartNr(ValLong(startNumberEdit->text().trimmed()), x.trailId), error);
    if (r != 0) {
        // Not removed: the card stays, and the operator is told so.
        const QString text = QStringLiteral("Kunde inte skapa raderingsbegäran, fel ") +
                             NumText(r) + QStringLiteral(" (") + error.description +
                             QLatin1Char(')');
        x.SaveLog(text + QStringLiteral(" [mTaBort]"));
        showMessage(&m_prompts, text, title, PromptIcon::Exclamation);
        return;
    }
    // The card is cleared and NyttNr called only after the request has been written.
    clearCardFields();
    x.NyttNr();
}
