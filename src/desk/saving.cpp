// Saving the card: the save question of the class list, the check for unsaved edits before a
// card is left, the shooter transaction and its copy to the shooter's other trails.
#include "data/competitiondatabase.h"
#include "desk/cardmark.h"
#include "desk/deskwindow.h"
#include "desk/waitwindow.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"
#include "shooters/hunterstore.h"
#include "shooters/removal.h"
#include "shooters/transfields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

void DeskWindow::onClassKey(int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Return) {
        if (nameEdit->text().isEmpty()) {
            if (nameEdit->isEnabled() && isVisible())
                SetFocus(nameEdit);
            return;
        }
        if (classCombo->currentIndex() == 0)
            return;
        if (fieldNumber(startNumberEdit) == 0) {
            m_exchange->NyttNr();
            if (!m_wait)
                m_wait = new WaitWindow(this, *m_exchange, [this] {
                    regainActivation();
                    if (classCombo->isVisible())
                        SetFocus(classCombo);
                    SetFocus(focusParking);
                });
            m_wait->Wait();
            return;
        }
        Exchange& x = *m_exchange;
        const long n = x.db().checkStartNumber(startNumberEdit->text(), x.trailId);
        const PromptAnswer a =
            n == 0 ? m_prompts.message(QStringLiteral("Ska ") + nameEdit->text() +
                                           QStringLiteral(" läggas till ") +
                                           m_info.trailName(x.trailId) + QStringLiteral("?"),
                                       QStringLiteral("Registrering av ny skytt..."),
                                       PromptIcon::Question, PromptButtons::YesNo)
                   : m_prompts.message(QStringLiteral("Ska uppgifterna för ") + nameEdit->text() +
                                           QStringLiteral(" uppdateras?"),
                                       QStringLiteral("Uppdatering av skytt..."),
                                       PromptIcon::Question, PromptButtons::YesNo);
        if (a == PromptAnswer::Yes) {
            if (n == 0) {
                SaveHunter(true, false, true);
                if (!cardEdited()) {
                    timesLabel->setText(timeNow());
                    ShowButton(false);
                }
            } else {
                SaveHunter(false, false, false);
            }
            if (!cardEdited()) {
                statusLabel->setText(QStringLiteral("Uppdaterade startnr ") +
                                     startNumberEdit->text());
                saveOtherTrails();
                showSaveWaiting();
            }
        }
    } else if (keyCode == Qt::Key_Escape) {
        onEscape();
    }
    cardMark = CardMark::ClassKeyDone;
}

void DeskWindow::regainActivation() {
    // Back from a window of the desk's own (a wait, a search): the operator's keys reach the
    // card again. The focus handlers do not depend on it.
    if (isActiveWindow() || !isVisible())
        return;
    activateWindow();
    QDeadlineTimer deadline(500);
    while (!isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void DeskWindow::onClassFocusOut() {
    setNormalColor(classCombo);
    if (cardMark == CardMark::ClassKeyDone)
        cardMark = CardMark::ClassListLeft;
    // Leaving acts as Enter only while there is something to save: a card that a question
    // of this visit has just saved (or thrown away) is not asked about again.
    if (cardMark != CardMark::ClassListLeft && cardEdited()) {
        int enter = Qt::Key_Return;
        onClassKey(enter);
    }
    cardMark = CardMark::None;
}

long DeskWindow::CheckUpdate() {
    QString typed = startNumberEdit->text();
    startNumberEdit->setText(savedStartNr);
    long result = 1;
    Exchange& x = *m_exchange;
    if (cardEdited() && fieldNumber(startNumberEdit) > 0) {
        if (classCombo->currentIndex() < 1) {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?"),
                QStringLiteral("Varning!"), PromptIcon::Exclamation, PromptButtons::YesNo, 2);
            cardMark = a == PromptAnswer::Yes ? CardMark::AnsweredYes : CardMark::AnsweredNo;
            if (a != PromptAnswer::Yes) {
                // Out of start-number entry: the rest the save leads back to takes keys again.
                m_keyPreview = true;
                if (classCombo->isEnabled())
                    SetFocus(classCombo);
                return 2;
            }
            clearCardFields();
        } else if (x.db().checkStartNumber(startNumberEdit->text(), x.trailId) != 0) {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ska uppgifterna för ") + nameEdit->text() +
                    QStringLiteral(" uppdateras?"),
                QStringLiteral("Uppdatering av skytt"), PromptIcon::Question, PromptButtons::YesNo);
            cardMark = a == PromptAnswer::Yes ? CardMark::AnsweredYes : CardMark::AnsweredNo;
            if (a != PromptAnswer::Yes) {
                clearCardFields();
            } else {
                onTotalFocusOut();
                showSaveWaiting();
                if (!m_pointsAccepted) {
                    // After Cancel on a limit box the typed points wait in totalEdit for the
                    // correction: moving the focus away would check them again, and OK on that
                    // second box would save the maximum.
                    if (!m_limitCancelled)
                        SetFocus(focusParking);
                    m_keyPreview = true;
                    return 2;
                }
            }
        } else {
            const PromptAnswer a = m_prompts.message(
                QStringLiteral("Ska ") + nameEdit->text() + QStringLiteral(" läggas till ") +
                    m_info.trailName(x.trailId) + QStringLiteral("?"),
                QStringLiteral("Registrering av ny skytt"), PromptIcon::Question,
                PromptButtons::YesNo);
            cardMark = a == PromptAnswer::Yes ? CardMark::AnsweredYes : CardMark::AnsweredNo;
            if (a != PromptAnswer::Yes) {
                clearCardFields();
            } else {
                SaveHunter(true, false, false);
                if (cardEdited()) {
                    // Not written: the card stays open with its edits.
                    startNumberEdit->setText(savedStartNr);
                    m_keyPreview = true;
                    return 2;
                }
                timesLabel->setText(timeNow());
                typed = startNumberEdit->text();
                saveOtherTrails();
                showSaveWaiting();
                result = 0;
                m_keyPreview = true;
                setNormalColor(startNumberEdit);
            }
        }
    }
    if (Val(typed) > 0)
        startNumberEdit->setText(typed);
    return result;
}

void DeskWindow::SaveHunter(bool setTimeIn, bool withoutStartNumber, bool printCard) {
    Exchange& x = *m_exchange;
    if (fieldNumber(startNumberEdit) < 1 && !withoutStartNumber)
        return;
    // A check-in refused for want of a class is completed by the first save with a class,
    // as the check-in button would have done it.
    const bool completesCheckIn = !setTimeIn && m_checkInNumber > 0 &&
                                  m_checkInNumber == fieldWholeNumber(startNumberEdit) &&
                                  classCombo->currentIndex() >= 1;
    if (completesCheckIn) {
        setTimeIn = true;
        printCard = true;
    }
    for (int i = 2; i <= 6; ++i)
        if (cardText(i)->text().isEmpty())
            cardText(i)->setText(QStringLiteral("-"));
    HunterCard card;
    card.startNr = startNumberEdit->text();
    card.classPos = classCombo->currentIndex();
    card.namn = nameEdit->text();
    card.adress = addressEdit->text();
    card.postnummer = postalAddressEdit->text();
    card.telefon = phoneEdit->text();
    card.jaktklubb = clubEdit->text();
    const DropResult r =
        dropTransaction(x, hunterTransFields(card, x.trailId, setTimeIn, timeNow()),
                        QStringLiteral("Kunde inte skapa en unik temporär fil! ") +
                            nameEdit->text() + QStringLiteral(" [SaveHunter]"),
                        QStringLiteral("[Combo1.KeyPress]"));
    if (r == DropResult::NoFileName || r == DropResult::WriteFailed) {
        // Written nowhere: the card keeps its edits and shows them unsaved.
        setCardMarker(true);
        m_pointsAccepted = false;
        return;
    }
    // The outbox is delivered in order: the last save tells whether everything has arrived.
    m_savedWaiting = r == DropResult::Waiting;
    if (setTimeIn) {
        if (completesCheckIn) {
            m_checkInNumber = 0;
            timesLabel->setText(timeNow());
            ShowButton(false);
        }
        x.lastCheckedInNumber = fieldWholeNumber(startNumberEdit);
        if (searchRowId != -1) {
            // The row chosen in the name search now has its number; the copy without one goes,
            // on every computer.
            Removal::dropById(x, searchRowId, QStringLiteral("[SaveHunter]"));
            searchRowId = -1;
        }
        if (m_info.chkAutoKort == 1 && printCard)
            printStartCard();
    }
    setCardMarker(false);
    showSaveWaiting();
    SetFocus(focusParking);
}

void DeskWindow::showSaveWaiting() {
    if (m_savedWaiting)
        statusLabel->setText(QStringLiteral("Sparad lokalt, skickas när servern svarar (startnr ") +
                             startNumberEdit->text() + QLatin1Char(')'));
    showWaiting(m_exchange->waitingChanges());
}

void DeskWindow::saveOtherTrails() {
    Exchange& x = *m_exchange;
    const long home = x.trailId;
    const long trails = m_info.scrAntStigar;
    for (long i = 1; i < trails; ++i) {
        x.trailId = nextTrail(x.trailId, trails);
        if (x.db().checkStartNumber(startNumberEdit->text(), x.trailId) != 0)
            SaveHunter(false, false, false);
    }
    x.trailId = home;
}

void DeskWindow::onNewShooter() {
    if (CheckUpdate() != 1)
        return;
    clearCardFields();
    m_exchange->NyttNr();
    if (nameEdit->isVisible())
        SetFocus(nameEdit);
}
