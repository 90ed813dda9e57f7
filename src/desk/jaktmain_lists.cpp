// The main window's way into the list window: going to the lists, the printer set-up and the
// unattended display started from the command line.
#include "desk/jaktmain.h"

#include "lists/frmautoinst.h"
#include "lists/jaktlist.h"
#include "platform/widgets/printerchoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

namespace {

::JaktList* listWindow(JaktMain& main) {
    if (!main.JaktList) {
        auto* list = new ::JaktList(main, &main);
        if (!main.sTidPerSida.isEmpty())
            list->autoInst->txtTimeDelay->setText(main.sTidPerSida);
        main.JaktList = list;
    }
    return static_cast<::JaktList*>(main.JaktList);
}

} // namespace

void JaktMain::mGalist_Click() {
    if (!discardEdits())
        return;
    ::JaktList* list = listWindow(*this);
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
    list->ShowCol();
    list->Combo1_Click();
    list->Combo1->setFocus();
}

void JaktMain::mSkrivut_Click() {
    PrinterChoice::setupDialog(this);
}

void JaktMain::startAutoDisplay() {
    ::JaktList* list = listWindow(*this);
    if (!sTidPerSida.isEmpty())
        list->autoInst->txtTimeDelay->setText(sTidPerSida);
    // An unattended start has nobody to tick classes: show them all.
    bool any = false;
    for (const QCheckBox* box : list->autoInst->chkVisaKlass)
        any = any || box->isChecked();
    if (!any)
        for (QCheckBox* box : list->autoInst->chkVisaKlass)
            box->setChecked(true);
    list->subSetAuto(true);
}

void JaktMain::refreshListWindow() {
    if (auto* list = static_cast<::JaktList*>(JaktList)) {
        list->LoadMargSettings();
        list->fillClassList();
    }
}

void JaktMain::showListContact(bool lost) {
    if (auto* list = static_cast<::JaktList*>(JaktList))
        list->showContact(lost);
}
