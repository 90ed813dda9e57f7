/*
 * Answers a message box from inside the event loop. answerMessageBox polls every 10 ms for the
 * active modal QMessageBox with the given text, and clicks the requested button once that box is
 * visible. After the deadline it fails the test through giveUpOnBox instead. The timer deletes
 * itself on either ending.
 */
#include "boxanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

void giveUpOnBox(const QString& why) {
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void answerMessageBox(const QString& text, QMessageBox::StandardButton button, int timeoutMs) {
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool ready = box && box->text() == text && box->isVisible();
        // A box with other text or not yet shown keeps polling until the deadline passes.
        if (!ready && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (!ready)
            giveUpOnBox(QStringLiteral("The box \"%1\" never came up to be answered").arg(text));
        else if (QAbstractButton* b = box->button(button))
            b->click();
        else
            giveUpOnBox(QStringLiteral("The box \"%1\" has no such button").arg(text));
    });
    timer->start(10);
}
