/*
 * Loads the trail settings and fills the class list. It also moves the desk between trails,
 * keeping the start number and reloading that shooter's card for the new trail. discardEdits
 * guards both trail moves (and onQuit): it asks before unsaved edits are thrown away, and on Yes
 * clears the card but keeps its start number.
 */
#include "desk/deskwindow.h"

#include "competition/competition.h"

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/fieldnumber.h"
#include "shooters/hunterstore.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>

namespace {

// The card marker's colour value that marks the card as having unsaved edits.
const long kUnsavedColor = 0x8080FF;

} // namespace

void DeskWindow::LoadInfo() {
    // The names of the available printers go to the settings load together with the request.
    m_competition.loadSettings(QPrinterInfo::availablePrinterNames());
    fillClassCombo();
}

void DeskWindow::fillClassCombo() {
    const bool wasUpd = m_fillingCard;
    m_fillingCard = true; // filling the list is no edit of the card
    classCombo->clear();
    classCombo->addItem(QStringLiteral("-"));
    classCombo->addItems(m_info.cmbJaktklass);
    m_fillingCard = wasUpd;
    // The list window and the automatic display take their lists from
    // trailSettings().listWindowEntries() and trailSettings().cmbJaktklass.
    m_info.cmbJaktklassText = m_info.cmbJaktklass.value(0);
}

bool DeskWindow::discardEdits() {
    // There is nothing to ask when the marker does not show the unsaved colour.
    if (bgrValue(cardMarker->palette().color(cardMarker->backgroundRole())) != kUnsavedColor)
        return true;
    if (m_prompts.message(QStringLiteral("Vill du kasta ändringar?"), QStringLiteral("Varning!"),
                          PromptIcon::Exclamation, PromptButtons::YesNo, 2) != PromptAnswer::Yes)
        return false;
    setBackground(cardMarker, QApplication::palette().color(QPalette::Button));
    // The start number is read before clearCardFields and written back afterwards, so the shooter
    // stays selected.
    const long nr = fieldWholeNumber(startNumberEdit);
    clearCardFields();
    startNumberEdit->setText(NumText(nr));
    SetFocus(focusParking);
    return true;
}

void DeskWindow::onNextTrail() {
    if (!discardEdits())
        return;
    ShowCardNr(startNumberEdit->text());
    m_competition.nextTrail(); // showDatabaseCaption follows
    SwitchStig();
    UpdateStat();
}

void DeskWindow::onPreviousTrail() {
    if (!discardEdits())
        return;
    ShowCardNr(startNumberEdit->text());
    m_competition.previousTrail(); // showDatabaseCaption follows
    SwitchStig();
    UpdateStat();
}

void DeskWindow::SwitchStig() {
    // Without a start number of at least 1, the card from before the switch stays as it is.
    if (fieldNumber(startNumberEdit) < 1)
        return;
    clearCardFields(true);
    CompetitionDatabase db = m_exchange->db();
    // The card for the same start number is looked up on the new trail; when there is no row, the
    // cleared card stays.
    if (const auto row = fetchTrailCard(db, fieldWholeNumber(startNumberEdit), m_exchange->trailId,
                                        int(m_tieBreakIndex))) {
        m_fillingCard = true;
        showScores(*row);
    }
    // A shooter with a class whose times label shows "-" gets the check-in button.
    if (timesLabel->text() == QStringLiteral("-") && !startNumberEdit->text().isEmpty() &&
        classCombo->currentIndex() >= 1)
        ShowButton(true);
    m_fillingCard = false;
    SetFocus(focusParking);
}
