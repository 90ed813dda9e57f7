// The main window's way into the list window: going to the lists and back, the printer set-up
// and the unattended display started from the command line.
#include "desk/jaktmain.h"

#include "competition/competition.h"
#include "lists/jaktlist.h"
#include "platform/widgets/printerchoice.h"

#include <QFrame>
#include <QLineEdit>

::JaktList* JaktMain::listWindow() {
    if (!m_listWindow) {
        m_listWindow = new ::JaktList(m_competition, this);
        if (!m_secondsPerPage.isEmpty())
            m_listWindow->setSecondsPerPage(m_secondsPerPage);
        connect(m_listWindow, &::JaktList::deskRequested, this, &JaktMain::returnFromList);
        connect(m_listWindow, &::JaktList::cardRequested, this, &JaktMain::openCardFromList);
        connect(m_listWindow, &::JaktList::quitRequested, this, [this] { onQuit(); });
    }
    return m_listWindow;
}

void JaktMain::onShowList() {
    if (!discardEdits())
        return;
    ::JaktList* list = listWindow();
    list->fillClassList();
    if (windowState() & Qt::WindowMaximized) {
        list->showMaximized();
    } else if (!(windowState() & Qt::WindowMinimized)) {
        list->setWindowState(Qt::WindowNoState);
        list->move(pos());
    }
    hide();
    list->show();
    list->activateWindow();
    list->showChosenList();
}

void JaktMain::returnFromList() {
    ::JaktList* list = listWindow();
    if (list->windowState() & Qt::WindowMaximized) {
        showMaximized();
    } else if (!(list->windowState() & Qt::WindowMinimized)) {
        setWindowState(Qt::WindowNoState);
        move(list->pos());
    }
    list->hide();
    show();
    activateWindow();
    // The card was loaded for the trail the desk had: bring it to the current trail.
    SwitchStig();
    UpdateStat();
    focusParking->setFocus();
}

void JaktMain::openCardFromList(const QString& startNr) {
    startNumberEdit->setText(startNr);
    savedStartNr = startNr;
    returnFromList();
    ShowCardNr(startNr);
}

void JaktMain::onPrintList() {
    PrinterChoice::setupDialog(this);
}

void JaktMain::startAutoDisplay() {
    ::JaktList* list = listWindow();
    if (!m_secondsPerPage.isEmpty())
        list->setSecondsPerPage(m_secondsPerPage);
    list->startUnattended();
}
