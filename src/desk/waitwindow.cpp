/*
 * Shows a small topmost tool window while the desk waits for the exchange to supply a start
 * number. Wait polls in slices of a nested event loop, asks for a new number again after each
 * five-second stretch, and shows when contact with the server is lost. It ends when the exchange
 * view shows a positive number, then hides itself and calls the restore callback. Form_Terminate
 * empties the label and stops the running slice, and Wait then returns without the callback.
 */
#include "desk/waitwindow.h"

#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "platform/environment.h"
#include "platform/vbtext.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

WaitWindow::WaitWindow(QWidget* mainWindow, Exchange& exchange, std::function<void()> restoreFocus)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_mainWindow(mainWindow), m_exchange(exchange), m_restoreFocus(std::move(restoreFocus)) {
    // A message, not a place to type: the desk keeps the activation and the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Väntar på startnr..."));
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("lblMsg"));
    messageLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageLabel);
    resize(260, 80);
}

void WaitWindow::waitSlice(int ms) {
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    m_loop = nullptr;
}

void WaitWindow::Wait() {
    messageLabel->setText(QStringLiteral("Väntar på startnr..."));
    if (m_mainWindow) {
        const QRect main = m_mainWindow->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2,
             main.top() + main.height() / 2 - height() / 2);
    }
    show();

    const Environment& env = m_exchange.env();
    // The deadline is renewed after each new request, so a number is asked for again every five
    // seconds until one arrives.
    double deadline = env.secondsSinceMidnight() + 5;
    for (;;) {
        // An empty label means Form_Terminate has run, so the wait ends at once.
        if (messageLabel->text().isEmpty())
            return;
        if (Val(m_exchange.view().startNrText()) > 0)
            break;
        waitSlice(1100);
        if (messageLabel->text().isEmpty())
            return;
        // The operator sees why the number does not come.
        messageLabel->setText(
            m_exchange.lostContact
                ? QStringLiteral("Väntar på startnr...\nIngen kontakt med servern")
                : QStringLiteral("Väntar på startnr..."));
        if (env.secondsSinceMidnight() > deadline) {
            m_exchange.NyttNr();
            deadline = env.secondsSinceMidnight() + 5;
        }
    }
    messageLabel->clear();
    hide();
    if (m_restoreFocus)
        m_restoreFocus();
}

void WaitWindow::Form_Terminate() {
    messageLabel->clear();
    hide();
    if (m_loop)
        m_loop->quit();
}
