/*
 * Carries out the calls the exchange makes into the main window: caption, status line, start
 * number field, timer interval, contact colouring, trace and a status snapshot, plus the
 * statistics timer's handler. Several of them write into the debug window m_debug, which must
 * exist when they run. The statistics handler sets its frame caption on entry and clears it on
 * exit, so a caption left showing points at a run that did not finish.
 */
#include "desk/jaktmain.h"

#include "diag/frmdebug.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/widgets/colors.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// The exchange's view of the main window and the statistics timer.

void JaktMain::setDBN(const QString& caption) {
    DBN->setText(caption);
}

// The tooltip carries the same text, so a status cut off by the label's width can still be read.
void JaktMain::setStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->setToolTip(text);
}

void JaktMain::trace(const QString& message) {
    m_trace.add(message, m_env.now());
}

void JaktMain::setTimerCaption(TimerFrame frame, const QString& caption) {
    switch (frame) {
    case TimerFrame::StartNr:
        m_debug->frameInfo->setTitle(caption);
        break;
    case TimerFrame::WriteDB:
        m_debug->frameTimerWriteDB->setTitle(caption);
        break;
    case TimerFrame::Statistik:
        m_debug->frameTimerStatistik->setTitle(caption);
        break;
    }
}

void JaktMain::setRuntime(const QString& text) {
    m_debug->txtRuntime->setText(text);
}

void JaktMain::cutTrace() {
    m_trace.cut();
}

void JaktMain::refreshDebugStatus() {
    m_debug->cmdRefresh_Click();
}

// On lost, the statistics frame and its three labels get auto-fill and bgrColor(0x8080FF);
// otherwise auto-fill goes off and the button colour returns. The list window gets the same state.
void JaktMain::showContact(bool lost) {
    const QColor color =
        lost ? bgrColor(0x8080FF) : QApplication::palette().color(QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{fraStat, lblA1, lblA2, lblA3}) {
        w->setAutoFillBackground(lost);
        setBackground(w, color);
    }
    showListContact(lost);
}

void JaktMain::setStartNrInterval(int ms) {
    TimerStartNr->setInterval(ms);
}

QString JaktMain::startNrText() const {
    return Txt1->text();
}

void JaktMain::setStartNrText(const QString& text) {
    Txt1->setText(text);
}

// Form_Resize only runs when the state differs from m_prevState, the last one seen.
void JaktMain::checkWindowState() {
    if (windowState() != m_prevState) {
        m_prevState = windowState();
        Form_Resize();
    }
}

DebugStatus JaktMain::debugStatus() const {
    DebugStatus s;
    s.dbPath = m_exchange->DBPath;
    s.appPath = m_env.programDir();
    s.comp = m_exchange->sComp;
    s.lostConn = m_exchange->bLostConn;
    s.startNrMs = TimerStartNr->interval();
    s.statistikMs = TimerStatistik->interval();
    s.writeDbMs = TimerWriteDB->interval();
    return s;
}

void JaktMain::TimerStatistik_Timer() {
    setTimerCaption(TimerFrame::Statistik, QStringLiteral("-> TimerStatistik_Timer"));
    refreshDebugStatus();
    // While bLostConn is set only the debug status is refreshed; ShowDBN also needs the window
    // visible.
    if (!m_exchange->bLostConn)
        UpdateStat();
    if (isVisible() && !m_exchange->bLostConn)
        ShowDBN();
    setTimerCaption(TimerFrame::Statistik, QString());
}
