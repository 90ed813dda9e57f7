// The main window's hooks to start cards: printing on demand and at registration, the preview.
#include "desk/deskwindow.h"

#include "cardlayout/cardlayout.h"
#include "cards/cardpreview.h"
#include "cards/startcardjob.h"
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

CardContent DeskWindow::cardContent() const {
    CardContent c;
    c.startNr = startNumberEdit->text();
    c.namn = nameEdit->text();
    c.adress = addressEdit->text();
    c.postadress = postalAddressEdit->text();
    c.klass = classCombo->currentText();
    c.tel = phoneEdit->text();
    c.klubb = clubEdit->text();
    c.stig = m_info.trailName(m_exchange->trailId);
    return c;
}

QString DeskWindow::cardFolder() const {
    // Never the folder other computers write into the settings: the database folder as this
    // computer reaches it (or the folder the settings store names in its place).
    if (!m_info.txtDBPath.isEmpty() && m_info.txtDBPath != m_exchange->DBPath)
        return m_info.txtDBPath;
    return m_exchange->dbDir();
}

void DeskWindow::onPrintCard() {
    if (fieldNumber(startNumberEdit) != 0) {
        if (CheckUpdate() != 1)
            return;
    }
    Exchange& x = *m_exchange;
    if (x.db().checkStartNumber(startNumberEdit->text(), x.trailId) < 1)
        return;
    // A card left with "No" to the save question holds only its number by now, and a number
    // typed over another shooter's card is not that shooter: print what is stored.
    if (nameEdit->text().isEmpty() || ValLong(savedStartNr) != fieldWholeNumber(startNumberEdit))
        ShowCardNr(startNumberEdit->text());
    printStartCard();
}

void DeskWindow::printStartCard() {
    StartCardJob job(*m_exchange, m_prompts, m_env.settings(), m_info);
    job.print(cardContent(), cardFolder());
    focusParking->setFocus(Qt::OtherFocusReason);
}

void DeskWindow::onPreviewCard() {
    StartCardJob job(*m_exchange, m_prompts, m_env.settings(), m_info);
    const auto items = job.prints(cardContent(), cardFolder());
    if (!items)
        return;
    CardPreview preview(*items, job.printerName(), m_prompts, this);
    connect(&preview, &CardPreview::printRequested, this, [this] { printStartCard(); });
    preview.exec();
    regainActivation();
    focusParking->setFocus(Qt::OtherFocusReason);
}
