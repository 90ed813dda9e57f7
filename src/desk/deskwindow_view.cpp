/*
 * Gives the exchange its view of the desk: captions, status line, debug window frames, the contact
 * colouring and the count of changes waiting for the server. The statistics timer's tick uses the
 * same calls. The tick brackets its work with a caption in the debug window, and while contact is
 * lost it skips the statistics refresh and the caption update.
 */
#include "desk/deskwindow.h"

#include "diag/debugwindow.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/widgets/colors.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// The exchange's view of the main window and the statistics timer.

void DeskWindow::setDatabaseCaption(const QString& caption) {
    databaseCaption->setText(caption);
}

void DeskWindow::setStatus(const QString& text) {
    // The tooltip carries the full text when the label is too narrow to show it.
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
}

void DeskWindow::trace(const QString& message) {
    m_trace.add(message, m_env.now());
}

void DeskWindow::setTimerCaption(TimerFrame frame, const QString& caption) {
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

void DeskWindow::setRuntime(const QString& text) {
    m_debug->txtRuntime->setText(text);
}

void DeskWindow::cutTrace() {
    m_trace.cut();
}

void DeskWindow::refreshDebugStatus() {
    m_debug->onRefresh();
}

namespace {
const QString kNoContact = QStringLiteral("Ingen kontakt med servern");
const QString kSavedLocally = QStringLiteral("Sparad lokalt");
} // namespace

void DeskWindow::showContact(bool lost) {
    // Lost contact colours the statistics box and its captions; restored contact puts back the
    // button colour.
    const QColor color =
        lost ? bgrColor(0x8080FF) : QApplication::palette().color(QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{
             statisticsBox, startedCountCaption, finishedCountCaption, remainingCountCaption}) {
        w->setAutoFillBackground(lost);
        setBackground(w, color);
    }
    // Said once when contact goes, so a save's own status line is not wiped by the next check.
    if (lost && !m_contactLostShown)
        setStatus(kNoContact);
    else if (!lost && statusLabel->text() == kNoContact)
        setStatus(QString());
    m_contactLostShown = lost;
}

// For example, 3 changes gives "Statistik – 3 ändringar väntar på servern", 1 uses the singular
// text, and 0 leaves just "Statistik".
void DeskWindow::showWaiting(int changes) {
    QString title = QStringLiteral("Statistik");
    if (changes == 1)
        title += QStringLiteral(" – 1 ändring väntar på servern");
    else if (changes > 1)
        title += QStringLiteral(" – ") + QString::number(changes) +
                 QStringLiteral(" ändringar väntar på servern");
    // The title is set only when it changes, because this runs on every statistics tick.
    if (statisticsBox->title() != title)
        statisticsBox->setTitle(title);
    // A "saved locally" status becomes "sent" once nothing is waiting.
    if (changes == 0 && statusLabel->text().startsWith(kSavedLocally))
        setStatus(QStringLiteral("Sparade ändringar har skickats till servern"));
}

QString DeskWindow::startNrText() const {
    return startNumberEdit->text();
}

void DeskWindow::setStartNrText(const QString& text) {
    startNumberEdit->setText(text);
}

void DeskWindow::checkWindowState() {
    // Relayout runs only when the state has changed since the last check.
    if (windowState() != m_prevState) {
        m_prevState = windowState();
        relayout();
    }
}

DebugStatus DeskWindow::debugStatus() const {
    DebugStatus s;
    s.dbPath = m_exchange->DBPath;
    s.appPath = m_env.programDir();
    s.comp = m_exchange->thisComputer;
    s.lostConn = m_exchange->lostContact;
    s.startNrMs = startNumberTimer->interval();
    s.statistikMs = statisticsTimer->interval();
    s.writeDbMs = applyTimer->interval();
    return s;
}

void DeskWindow::onStatisticsTick() {
    // The caption shows in the debug window while the tick runs and is cleared at its end.
    setTimerCaption(TimerFrame::Statistik, QStringLiteral("-> TimerStatistik_Timer"));
    refreshDebugStatus();
    // While contact is lost, the statistics and the trail caption keep their last values; the
    // waiting count below is still updated.
    if (!m_exchange->lostContact)
        UpdateStat();
    if (isVisible() && !m_exchange->lostContact)
        showDatabaseCaption();
    showWaiting(m_exchange->waitingChanges());
    setTimerCaption(TimerFrame::Statistik, QString());
}
