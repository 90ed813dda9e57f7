// Saving the card: the save question of the class list, the check for unsaved edits before a
// card is left, the shooter transaction and its copy to the shooter's other trails.
#include "data/clsdb.h"
#include "desk/frmwait.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "shooters/hunterstore.h"
#include "shooters/removal.h"
#include "shooters/transfields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

// The marks the class list leaves in T: its key handler has completed, and that mark was
// consumed when the list was left.
const long kComboDone = -1;
const long kComboLeft = 21;

} // namespace

void JaktMain::Combo1_KeyPress(int& KeyAscii) {
    T = KeyAscii;
    if (KeyAscii == 13) {
        if (Txt2->text().isEmpty()) {
            if (Txt2->isEnabled() && isVisible())
                SetFocus(Txt2);
            return;
        }
        if (Combo1->currentIndex() == 0)
            return;
        if (Val(Txt1->text()) == 0) {
            m_exchange->NyttNr();
            if (!m_wait)
                m_wait = new frmWait(this, *m_exchange, [this] {
                    regainActivation();
                    if (Combo1->isVisible())
                        SetFocus(Combo1);
                    SetFocus(Picture1);
                });
            m_wait->Wait();
            return;
        }
        Exchange& x = *m_exchange;
        const long n = x.db().fncCheckNr(Txt1->text(), x.lStigID);
        const PromptAnswer a =
            n == 0 ? m_prompts.message(QStringLiteral("Ska ") + Txt2->text() +
                                           QStringLiteral(" läggas till ") +
                                           m_info.trailName(x.lStigID) + QStringLiteral("?"),
                                       QStringLiteral("Registrering av ny skytt..."),
                                       PromptIcon::Question, PromptButtons::YesNo)
                   : m_prompts.message(QStringLiteral("Ska uppgifterna för ") + Txt2->text() +
                                           QStringLiteral(" uppdateras?"),
                                       QStringLiteral("Uppdatering av skytt..."),
                                       PromptIcon::Question, PromptButtons::YesNo);
        if (a == PromptAnswer::Yes) {
            if (n == 0) {
                SaveHunter(true, false, true);
                if (!cardEdited()) {
                    lblTid->setText(timeNow());
                    ShowButton(false);
                }
            } else {
                SaveHunter(false, false, false);
            }
            if (!cardEdited()) {
                lblStatus->setText(QStringLiteral("Uppdaterade startnr ") + Txt1->text());
                subSaveOtherTrails();
                showSaveWaiting();
            }
        }
    } else if (KeyAscii == 27) {
        subEsc();
    }
    T = kComboDone;
}

void JaktMain::regainActivation() {
    // Back from a window of the desk's own (a wait, a search): the operator's keys reach the
    // card again. The focus handlers do not depend on it.
    if (isActiveWindow() || !isVisible())
        return;
    activateWindow();
    QDeadlineTimer deadline(500);
    while (!isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void JaktMain::Combo1_LostFocus() {
    setNormalColor(Combo1);
    if (T == kComboDone)
        T = kComboLeft;
    // Leaving acts as Enter only while there is something to save: a card that a question
    // of this visit has just saved (or thrown away) is not asked about again.
    if (T != kComboLeft && cardEdited()) {
        int enter = 13;
        Combo1_KeyPress(enter);
    }
    T = 0;
}

long JaktMain::CheckUpdate() {
    QString typed = Txt1->text();
    Txt1->setText(STxt1);
    long result = 1;
    Exchange& x = *m_exchange;
    if (cardEdited() && Val(Txt1->text()) > 0) {
        if (Combo1->currentIndex() < 1) {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?"),
                QStringLiteral("Varning!"), PromptIcon::Exclamation, PromptButtons::YesNo, 2);
            T = a == PromptAnswer::Yes ? 6 : 7;
            if (a != PromptAnswer::Yes) {
                // Out of start-number entry: the rest the save leads back to takes keys again.
                KeyPreview = true;
                if (Combo1->isEnabled())
                    SetFocus(Combo1);
                return 2;
            }
            ClearTxt();
        } else if (x.db().fncCheckNr(Txt1->text(), x.lStigID) != 0) {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ska uppgifterna för ") + Txt2->text() +
                    QStringLiteral(" uppdateras?"),
                QStringLiteral("Uppdatering av skytt"), PromptIcon::Question, PromptButtons::YesNo);
            T = a == PromptAnswer::Yes ? 6 : 7;
            if (a != PromptAnswer::Yes) {
                ClearTxt();
            } else {
                SumTot_LostFocus();
                showSaveWaiting();
                if (!bInputOK) {
                    // After Cancel on a limit box the typed points wait in SumTot for the
                    // correction: moving the focus away would check them again, and OK on that
                    // second box would save the maximum.
                    if (!m_limitCancelled)
                        SetFocus(Picture1);
                    KeyPreview = true;
                    return 2;
                }
            }
        } else {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ska ") + Txt2->text() + QStringLiteral(" läggas till ") +
                    m_info.trailName(x.lStigID) + QStringLiteral("?"),
                QStringLiteral("Registrering av ny skytt"), PromptIcon::Question,
                PromptButtons::YesNo);
            T = a == PromptAnswer::Yes ? 6 : 7;
            if (a != PromptAnswer::Yes) {
                ClearTxt();
            } else {
                SaveHunter(true, false, false);
                if (cardEdited()) {
                    // Not written: the card stays open with its edits.
                    Txt1->setText(STxt1);
                    KeyPreview = true;
                    return 2;
                }
                lblTid->setText(timeNow());
                typed = Txt1->text();
                subSaveOtherTrails();
                showSaveWaiting();
                result = 0;
                KeyPreview = true;
                setNormalColor(Txt1);
            }
        }
    }
    if (Val(typed) > 0)
        Txt1->setText(typed);
    return result;
}

void JaktMain::SaveHunter(bool bSetTidIn, bool bNoStartNr, bool bPrint) {
    Exchange& x = *m_exchange;
    if (Val(Txt1->text()) < 1 && !bNoStartNr)
        return;
    // A check-in refused for want of a class is completed by the first save with a class,
    // as the check-in button would have done it.
    const bool completesCheckIn = !bSetTidIn && lCheckInNr > 0 &&
                                  lCheckInNr == ValLong(Txt1->text()) &&
                                  Combo1->currentIndex() >= 1;
    if (completesCheckIn) {
        bSetTidIn = true;
        bPrint = true;
    }
    for (int i = 2; i <= 6; ++i)
        if (cardText(i)->text().isEmpty())
            cardText(i)->setText(QStringLiteral("-"));
    HunterCard card;
    card.startNr = Txt1->text();
    card.classPos = Combo1->currentIndex();
    card.namn = Txt2->text();
    card.adress = Txt3->text();
    card.postnummer = Txt4->text();
    card.telefon = Txt5->text();
    card.jaktklubb = Txt6->text();
    const DropResult r =
        dropTransaction(x, hunterTransFields(card, x.lStigID, bSetTidIn, timeNow()),
                        QStringLiteral("Kunde inte skapa en unik temporär fil! ") + Txt2->text() +
                            QStringLiteral(" [SaveHunter]"),
                        QStringLiteral("[Combo1.KeyPress]"));
    if (r == DropResult::NoFileName || r == DropResult::WriteFailed) {
        // Written nowhere: the card keeps its edits and shows them unsaved.
        setCardMarker(true);
        bInputOK = false;
        return;
    }
    // The outbox is delivered in order: the last save tells whether everything has arrived.
    m_savedWaiting = r == DropResult::Waiting;
    if (bSetTidIn) {
        if (completesCheckIn) {
            lCheckInNr = 0;
            lblTid->setText(timeNow());
            ShowButton(false);
        }
        x.lLastNr = ValLong(Txt1->text());
        if (lSokID != -1) {
            // The row chosen in the name search now has its number; the copy without one goes,
            // on every computer.
            Removal::dropById(x, lSokID, QStringLiteral("[SaveHunter]"));
            lSokID = -1;
        }
        if (m_info.chkAutoKort == 1 && bPrint)
            subSkrivKort();
    }
    setCardMarker(false);
    showSaveWaiting();
    SetFocus(Picture1);
}

void JaktMain::showSaveWaiting() {
    if (m_savedWaiting)
        lblStatus->setText(QStringLiteral("Sparad lokalt, skickas när servern svarar (startnr ") +
                           Txt1->text() + QLatin1Char(')'));
    showWaiting(m_exchange->waitingChanges());
}

void JaktMain::subSaveOtherTrails() {
    Exchange& x = *m_exchange;
    const long home = x.lStigID;
    const long trails = m_info.scrAntStigar;
    for (long i = 1; i < trails; ++i) {
        x.lStigID = nextTrail(x.lStigID, trails);
        if (x.db().fncCheckNr(Txt1->text(), x.lStigID) != 0)
            SaveHunter(false, false, false);
    }
    x.lStigID = home;
}

void JaktMain::mNyskytt_Click() {
    if (CheckUpdate() != 1)
        return;
    ClearTxt();
    m_exchange->NyttNr();
    if (Txt2->isVisible())
        SetFocus(Txt2);
}
