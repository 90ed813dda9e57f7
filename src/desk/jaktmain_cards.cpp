// The main window's hooks to start cards: printing on demand and at registration, the preview.
#include "desk/jaktmain.h"

#include "cardlayout/cardlayout.h"
#include "cards/cardpreview.h"
#include "cards/startcardjob.h"
#include "data/clsdb.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/vbtext.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

CardContent JaktMain::cardContent() const {
    CardContent c;
    c.startNr = Txt1->text();
    c.namn = Txt2->text();
    c.adress = Txt3->text();
    c.postadress = Txt4->text();
    c.klass = Combo1->currentText();
    c.tel = Txt5->text();
    c.klubb = Txt6->text();
    c.stig = m_info.trailName(m_exchange->lStigID);
    return c;
}

QString JaktMain::cardFolder() const {
    // Never the folder other computers write into the settings: the database folder as this
    // computer reaches it (or the folder the settings store names in its place).
    if (!m_info.txtDBPath.isEmpty() && m_info.txtDBPath != m_exchange->DBPath)
        return m_info.txtDBPath;
    return m_exchange->dbDir();
}

void JaktMain::mSkrivKort_Click() {
    if (Val(Txt1->text()) != 0) {
        if (CheckUpdate() != 1)
            return;
    }
    Exchange& x = *m_exchange;
    if (x.db().fncCheckNr(Txt1->text(), x.lStigID) < 1)
        return;
    // A card left with "No" to the save question holds only its number by now, and a number
    // typed over another shooter's card is not that shooter: print what is stored.
    if (Txt2->text().isEmpty() || ValLong(STxt1) != ValLong(Txt1->text()))
        ShowCardNr(Txt1->text());
    subSkrivKort();
}

void JaktMain::subSkrivKort() {
    StartCardJob job(*m_exchange, m_prompts, m_env.settings(), m_info);
    job.print(cardContent(), cardFolder());
    Picture1->setFocus(Qt::OtherFocusReason);
}

void JaktMain::mForhandsKort_Click() {
    StartCardJob job(*m_exchange, m_prompts, m_env.settings(), m_info);
    const auto items = job.prints(cardContent(), cardFolder());
    if (!items)
        return;
    CardPreview preview(*items, job.printerName(), m_prompts, this);
    connect(&preview, &CardPreview::printRequested, this, [this] { subSkrivKort(); });
    preview.exec();
    regainActivation();
    Picture1->setFocus(Qt::OtherFocusReason);
}
