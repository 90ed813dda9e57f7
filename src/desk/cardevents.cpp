#include "desk/cardevents.h"

#include "desk/jaktmain.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>

CardEvents::CardEvents(JaktMain& window) : QObject(&window), m_w(window) {
    watch(m_w.Picture1);
    for (QLineEdit* t : {m_w.Txt1, m_w.Txt2, m_w.Txt3, m_w.Txt4, m_w.Txt5, m_w.Txt6})
        watch(t);
    watch(m_w.Combo1);
    for (QLineEdit* s : m_w.Sum)
        watch(s);
    watch(m_w.SumTot);

    // Change events run at once, also for the program's own changes (bUpd tells them apart).
    for (int i = 2; i <= 6; ++i)
        connect(m_w.cardText(i), &QLineEdit::textChanged, this, [this, i] { m_w.Txt_Change(i); });
    for (int i = 0; i < int(m_w.Sum.size()); ++i)
        connect(m_w.Sum[size_t(i)], &QLineEdit::textChanged, this,
                [this, i] { m_w.Sum_Change(i); });
    connect(m_w.SumTot, &QLineEdit::textChanged, this, [this] { m_w.SumTot_Change(); });
    connect(m_w.Combo1, &QComboBox::currentIndexChanged, this, [this] { m_w.Combo1_Click(); });
}

void CardEvents::watch(QObject* control) {
    control->installEventFilter(this);
}

void CardEvents::afterHandlers(std::function<void()> action) {
    run(std::move(action), true);
}

void CardEvents::run(std::function<void()> handler, bool deferred) {
    if (m_busy && deferred) {
        m_queue.push_back(std::move(handler));
        return;
    }
    const bool outer = !m_busy;
    m_busy = true;
    handler();
    if (!outer)
        return;
    while (!m_queue.empty()) {
        auto next = std::move(m_queue.front());
        m_queue.pop_front();
        next();
    }
    m_busy = false;
}

int CardEvents::keyAscii(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0; // moves the focus, types nothing
    default:
        break;
    }
    // Shortcuts and editing keys (Ctrl+A, Ctrl+V) type no character of their own.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return 0;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return 0;
    return text.at(0).unicode();
}

bool CardEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        int KeyAscii = keyAscii(static_cast<QKeyEvent*>(event));
        if (KeyAscii == 0)
            break;
        const int typed = KeyAscii;
        bool swallow = false;
        run([&] { swallow = keyPress(watched, KeyAscii); }, false);
        // Enter and Escape are the card's own; a key a handler cancelled types nothing.
        return swallow || KeyAscii == 0 || typed == 13 || typed == 27;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        QPointer<QObject> target(watched);
        const bool in = event->type() == QEvent::FocusIn;
        run(
            [this, target, in] {
                if (!target)
                    return;
                if (in)
                    focusIn(target);
                else
                    focusOut(target);
            },
            true);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int CardEvents::identityField(const QObject* watched) const {
    for (int i = 2; i <= 6; ++i)
        if (watched == m_w.cardText(i))
            return i;
    return -1;
}

int CardEvents::pointField(const QObject* watched) const {
    for (int i = 0; i < int(m_w.Sum.size()); ++i)
        if (watched == m_w.Sum[size_t(i)])
            return i;
    return -1;
}

bool CardEvents::keyPress(QObject* watched, int& KeyAscii) {
    if (watched == m_w.Txt1) {
        m_w.Txt1_KeyPress(KeyAscii);
    } else if (watched == m_w.Combo1) {
        m_w.Combo1_KeyPress(KeyAscii);
    } else if (watched == m_w.SumTot) {
        m_w.SumTot_KeyPress(KeyAscii);
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.Txt_KeyPress(txt, KeyAscii);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.Sum_KeyPress(sum, KeyAscii);
    }
    return false;
}

void CardEvents::focusIn(QObject* watched) {
    if (watched == m_w.Picture1) {
        m_w.Picture1_GotFocus();
    } else if (watched == m_w.Txt1) {
        m_w.Txt1_GotFocus();
    } else if (watched == m_w.Combo1) {
        m_w.Combo1_GotFocus();
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.Txt_GotFocus(txt);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.Sum_GotFocus(sum);
    }
}

void CardEvents::focusOut(QObject* watched) {
    if (watched == m_w.Txt1) {
        m_w.Txt1_LostFocus();
    } else if (watched == m_w.Combo1) {
        m_w.Combo1_LostFocus();
    } else if (watched == m_w.SumTot) {
        m_w.SumTot_LostFocus();
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.Txt_LostFocus(txt);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.Sum_LostFocus(sum);
    }
}
