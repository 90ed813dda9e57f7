// The main window's way into the list window: going to the lists and back, the printer set-up
// and the unattended display started from the command line.
#include "desk/deskwindow.h"

#include "competition/competition.h"
#include "lists/listwindow.h"
#include "platform/widgets/printerchoice.h"

#include <QFrame>
#include <QLineEdit>

::ListWindow* DeskWindow::listWindow() {
    if (!m_listWindow) {
        m_listWindow = new ::ListWindow(m_competition, this);
        if (!m_secondsPerPage.isEmpty())
            m_listWindow->setSecondsPerPage(m_secondsPerPage);
        connect(m_listWindow, &::ListWindow::deskRequested, this, &DeskWindow::returnFromList);
        connect(m_listWindow, &::ListWindow::cardRequested, this, &DeskWindow::openCardFromList);
        connect(m_listWindow, &::ListWindow::quitRequested, this, [this] { onQuit(); });
    }
    return m_listWindow;
}

void DeskWindow::onShowList() {
    if (!discardEdits())
        return;
    ::ListWindow* list = listWindow();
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

void DeskWindow::returnFromList() {
    ::ListWindow* list = listWindow();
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

void DeskWindow::openCardFromList(const QString& startNr) {
    startNumberEdit->setText(startNr);
    savedStartNr = startNr;
    returnFromList();
    ShowCardNr(startNr);
}

void DeskWindow::onPrintList() {
    PrinterChoice::setupDialog(this);
}

void DeskWindow::startAutoDisplay() {
    ::ListWindow* list = listWindow();
    if (!m_secondsPerPage.isEmpty())
        list->setSecondsPerPage(m_secondsPerPage);
    list->startUnattended();
}
