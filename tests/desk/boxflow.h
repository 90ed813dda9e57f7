#pragma once

// Desk flows with real message boxes: every question is a modal QMessageBox that takes the
// activation from the desk, as on a real display, and is answered by a key stroke on the
// prepared button once the box has the activation. Run under offscreen by the ordinary test
// run and under an X server with a window manager by run_on_x.

#include "deskflow.h"
#include "support/boxanswer.h"

#include "platform/widgets/colors.h"
#include "platform/widgets/qtprompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

// The prepared answers and the record of ScriptedPrompts, with the real boxes of QtPrompts.
class BoxPrompts : public ScriptedPrompts {
public:
    PromptAnswer message(const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, int defaultButton = 1) override {
        const PromptAnswer wanted =
            ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
        auto* answerer = new QTimer;
        QDeadlineTimer patience(3000);
        QDeadlineTimer giveUp(10000);
        QObject::connect(answerer, &QTimer::timeout, answerer, [=] {
            if (giveUp.hasExpired()) {
                answerer->stop();
                answerer->deleteLater();
                giveUpOnBox(
                    QStringLiteral("The box \"%1\" never came up to be answered").arg(text));
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->text() != text || !box->isVisible())
                return;
            // Answer once the box holds the activation (the desk has lost it), as a user does.
            if (!box->isActiveWindow() && !patience.hasExpired())
                return;
            if (QAbstractButton* b = box->button(standardButton(wanted))) {
                answerer->stop();
                answerer->deleteLater();
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            }
        });
        answerer->start(10);
        m_real.setParent(m_parent);
        return m_real.message(text, title, icon, buttons, defaultButton);
    }

    void setParent(QWidget* parent) { m_parent = parent; }

private:
    static QMessageBox::StandardButton standardButton(PromptAnswer a) {
        switch (a) {
        case PromptAnswer::OK:
            return QMessageBox::Ok;
        case PromptAnswer::Cancel:
            return QMessageBox::Cancel;
        case PromptAnswer::Yes:
            return QMessageBox::Yes;
        case PromptAnswer::No:
            return QMessageBox::No;
        case PromptAnswer::Retry:
            return QMessageBox::Retry;
        }
        return QMessageBox::Ok;
    }

    QtPrompts m_real;
    QWidget* m_parent = nullptr;
};

// A server desk "PC1" on a folder of its own whose questions are real boxes. Keys go to the
// desk once it has the activation back; where the window manager does not give it back, the
// operator's click on the window is played by asking for it.
struct BoxDesk : TempRoot, Desk {
    BoxDesk() : Desk(root.path(), QStringLiteral("PC1")) {}

    bool start() {
        w = std::make_unique<DeskWindow>(env, boxes, DeskWindow::Timers::Stopped);
        boxes.setParent(w.get());
        w->startUp();
        if (!QTest::qWaitForWindowActive(w.get(), 1000)) {
            w->activateWindow(); // a new window waits for the operator's click
            if (!QTest::qWaitForWindowActive(w.get()))
                return false;
        }
        controls(w).focusParking->setFocus();
        return x().databaseOk;
    }

    // After a box the desk must get the activation back by itself. On a real X server that is
    // the window manager's and Qt's doing and is asserted as such; under offscreen nothing
    // hands it back, and the operator's click is played.
    bool backToDesk() {
        if (QTest::qWaitFor([&] { return w->isActiveWindow(); }, 1000))
            return true;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return QTest::qWaitFor([&] { return w->isActiveWindow(); }, 4000);
        w->activateWindow();
        return QTest::qWaitFor([&] { return w->isActiveWindow(); }, 3000);
    }

    void type(const QString& text) {
        QVERIFY(backToDesk());
        Desk::type(text);
    }
    void key(Qt::Key k) {
        QVERIFY(backToDesk());
        Desk::key(k);
    }
    void enter() { key(Qt::Key_Return); }
    void lookUp(int nr) {
        type(QString::number(nr));
        enter();
    }
    // The desk's own request answered by this (server) computer: the number reaches
    // startNumberEdit.
    long takeStartNumber() {
        for (int i = 0; i < 5 && ValLong(controls(w).startNumberEdit->text()) < 1; ++i) {
            apply();
            x().onStartNumberTick();
            x().onStartNumberTick();
        }
        return ValLong(controls(w).startNumberEdit->text());
    }

    // The background colour of a field as &HBBGGRR.
    static long colour(const QWidget* field) {
        return bgrValue(field->palette().color(QPalette::Base));
    }

    BoxPrompts boxes;
};

inline const long kFocusColour = 0x60FFFF;
