/*
 * A small always-on-top window that waits for the start-number field to get a number. Wait centres
 * it on the main window and polls every 1.1 seconds. It asks the exchange for a new number
 * (NyttNr) each time 5 seconds pass without one. Form_Terminate ends the wait early by clearing
 * the label and quitting the running slice.
 */
#include "desk/frmwait.h"

#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "platform/environment.h"
#include "platform/vbtext.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmWait::frmWait(QWidget* mainWindow, Exchange& exchange, std::function<void()> restoreFocus)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_mainWindow(mainWindow), m_exchange(exchange), m_restoreFocus(std::move(restoreFocus)) {
    // A message, not a place to type: the desk keeps the activation and the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Väntar på startnr..."));
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    resize(260, 80);
}

// m_loop lets Form_Terminate quit this slice early; it is cleared again when the slice ends.
void frmWait::waitSlice(int ms) {
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    m_loop = nullptr;
}

void frmWait::Wait() {
    lblMsg->setText(QStringLiteral("Väntar på startnr..."));
    if (m_mainWindow) {
        const QRect main = m_mainWindow->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2,
             main.top() + main.height() / 2 - height() / 2);
    }
    show();

    const Environment& env = m_exchange.env();
    double deadline = env.secondsSinceMidnight() + 5;
    for (;;) {
        // An empty label means Form_Terminate has run; it hid the window, so focus is not
        // restored.
        if (lblMsg->text().isEmpty())
            return;
        if (Val(m_exchange.view().startNrText()) > 0)
            break;
        waitSlice(1100);
        if (lblMsg->text().isEmpty())
            return;
        // When the deadline passes, a new number is requested and the 5-second deadline starts
        // again.
        if (env.secondsSinceMidnight() > deadline) {
            m_exchange.NyttNr();
            deadline = env.secondsSinceMidnight() + 5;
        }
    }
    lblMsg->clear();
    hide();
    if (m_restoreFocus)
        m_restoreFocus();
}

void frmWait::Form_Terminate() {
    lblMsg->clear();
    hide();
    if (m_loop)
        m_loop->quit();
}
