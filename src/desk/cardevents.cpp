#include "desk/cardevents.h"

#include "desk/deskwindow.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>

CardEvents::CardEvents(DeskWindow& window) : QObject(&window), m_w(window) {
    watch(m_w.focusParking);
    for (QLineEdit* t : {m_w.startNumberEdit, m_w.nameEdit, m_w.addressEdit, m_w.postalAddressEdit,
                         m_w.phoneEdit, m_w.clubEdit})
        watch(t);
    watch(m_w.classCombo);
    for (QLineEdit* s : m_w.pointEdits)
        watch(s);
    watch(m_w.totalEdit);

    // Change events run at once, also for the program's own changes (m_fillingCard tells them
    // apart).
    for (int i = 2; i <= 6; ++i)
        connect(m_w.cardText(i), &QLineEdit::textChanged, this,
                [this, i] { m_w.onIdentityEdited(i); });
    for (int i = 0; i < int(m_w.pointEdits.size()); ++i)
        connect(m_w.pointEdits[size_t(i)], &QLineEdit::textChanged, this,
                [this, i] { m_w.onPointEdited(i); });
    connect(m_w.totalEdit, &QLineEdit::textChanged, this, [this] { m_w.onTotalEdited(); });
    connect(m_w.classCombo, &QComboBox::currentIndexChanged, this, [this] { m_w.onClassChosen(); });
}

void CardEvents::watch(QObject* control) {
    control->installEventFilter(this);
}

void CardEvents::afterHandlers(std::function<void()> action) {
    run(std::move(action), true);
}

void CardEvents::run(std::function<void()> handler, bool deferred, bool focus) {
    if (m_busy) {
        if (deferred)
            m_queue.push_back({std::move(handler), focus});
        else
            handler();
        return;
    }
    m_busy = true;
    // A move made while nothing ran (start-up, a test) comes before the handler.
    settle();
    m_queue.push_back({std::move(handler), false});
    // A handler may move the focus once more in every round; a bound keeps a control that
    // refuses to stay from looping for ever.
    for (int round = 0; round < 100; ++round) {
        while (!m_queue.empty()) {
            auto next = std::move(m_queue.front().action);
            m_queue.pop_front();
            next();
        }
        // Done with the handlers and their boxes: a move the window system did not report
        // (the window had no activation) runs now.
        if (!settle())
            break;
    }
    m_busy = false;
}

void CardEvents::queueFocus(QWidget* control, bool in) {
    QPointer<QWidget> target(control);
    run(
        [this, target, in] {
            if (!target)
                return;
            if (in)
                enter(target);
            else
                leave(target);
        },
        true, true);
}

void CardEvents::focusMoved(QWidget* control) {
    if (!control || m_w.focusWidget() != control)
        return; // refused (disabled or hidden): the focus did not move
    if (m_leaving && control == m_leaving) {
        // A leave handler sends the focus back into its own field (a value it refused): the
        // move that led away is undone, and the control it led to never had the focus.
        m_bounced = true;
        std::deque<Item> kept;
        for (Item& item : m_queue)
            if (!item.focus)
                kept.push_back(std::move(item));
        m_queue = std::move(kept);
    }
    queueFocus(control, true);
}

void CardEvents::enter(QWidget* control) {
    if (control == m_logical)
        return; // back where it logically was: a re-activation runs nothing
    if (m_logical && leaveLogical())
        return;
    m_logical = control;
    focusIn(control);
}

void CardEvents::leave(QWidget* control) {
    if (control && control == m_logical)
        leaveLogical();
}

bool CardEvents::leaveLogical() {
    QPointer<QWidget> left = m_logical;
    m_logical = nullptr;
    const QPointer<QWidget> outerLeaving = m_leaving;
    const bool outerBounced = m_bounced;
    m_leaving = left;
    m_bounced = false;
    if (left)
        focusOut(left);
    const bool bounced = m_bounced;
    m_leaving = outerLeaving;
    m_bounced = outerBounced;
    return bounced;
}

bool CardEvents::settle() {
    QWidget* now = m_w.focusWidget();
    // The menu bar holds the focus only while it is worked from the keyboard: not a move.
    if (!now || now == m_logical || now->focusPolicy() == Qt::NoFocus || !now->isEnabled() ||
        !now->isVisibleTo(&m_w))
        return false;
    queueFocus(now, true);
    return true;
}

int CardEvents::typedKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Qt::Key_Return;
    case Qt::Key_Escape:
        return Qt::Key_Escape;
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
        int keyCode = typedKey(static_cast<QKeyEvent*>(event));
        if (keyCode == 0)
            break;
        const int typed = keyCode;
        bool swallow = false;
        run([&] { swallow = keyPress(watched, keyCode); }, false);
        // Enter and Escape are the card's own; a key a handler cancelled types nothing.
        return swallow || keyCode == 0 || typed == Qt::Key_Return || typed == Qt::Key_Escape;
    }
    case QEvent::FocusIn:
        queueFocus(static_cast<QWidget*>(watched), true);
        break;
    case QEvent::FocusOut: {
        // A box, a drop-down list, the menu bar or another window took the activation: the
        // field is not left (yet). Where the focus goes next decides.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            break;
        queueFocus(static_cast<QWidget*>(watched), false);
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
    for (int i = 0; i < int(m_w.pointEdits.size()); ++i)
        if (watched == m_w.pointEdits[size_t(i)])
            return i;
    return -1;
}

bool CardEvents::keyPress(QObject* watched, int& keyCode) {
    if (watched == m_w.startNumberEdit) {
        m_w.onStartNumberKey(keyCode);
    } else if (watched == m_w.classCombo) {
        m_w.onClassKey(keyCode);
    } else if (watched == m_w.totalEdit) {
        m_w.onTotalKey(keyCode);
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.onIdentityKey(txt, keyCode);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.onPointKey(sum, keyCode);
    }
    return false;
}

void CardEvents::focusIn(QObject* watched) {
    if (watched == m_w.focusParking) {
        m_w.onFocusParked();
    } else if (watched == m_w.startNumberEdit) {
        m_w.onStartNumberFocusIn();
    } else if (watched == m_w.classCombo) {
        m_w.onClassFocusIn();
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.onIdentityFocusIn(txt);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.onPointFocusIn(sum);
    }
}

void CardEvents::focusOut(QObject* watched) {
    if (watched == m_w.startNumberEdit) {
        m_w.onStartNumberFocusOut();
    } else if (watched == m_w.classCombo) {
        m_w.onClassFocusOut();
    } else if (watched == m_w.totalEdit) {
        m_w.onTotalFocusOut();
    } else if (const int txt = identityField(watched); txt >= 0) {
        m_w.onIdentityFocusOut(txt);
    } else if (const int sum = pointField(watched); sum >= 0) {
        m_w.onPointFocusOut(sum);
    }
}
