#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

class DeskWindow;
class QKeyEvent;
class QWidget;

// Routes the focus, key and change events of the registration card's controls to the main
// window's handlers (onStartNumberFocusIn, onPointKey, onClassFocusOut, ...).
//
// Focus handlers run after the handler that moved the focus has finished, one at a time and
// in the order the focus moved: a key handler that puts the focus elsewhere completes before
// the field it left runs its leave handling.
//
// The card keeps a logical focus: the control whose GotFocus ran last. Every focus move the
// program makes runs the LostFocus of the logical focus and the GotFocus of the new control,
// also when the window has no activation at that moment (a message box is open or has just
// closed) and the window system therefore reports nothing. A focus-out caused by a message
// box, a drop-down list or another window runs nothing; coming back to the logical focus runs
// nothing either. When a key, menu command or timer is done with its handlers and boxes, the
// window's focus control and the logical focus are compared and any missing move is run.
class CardEvents : public QObject {
public:
    explicit CardEvents(DeskWindow& window);

    // Runs `action` once the handlers now running (and the focus handlers they caused) are
    // done; at once when none is running.
    void afterHandlers(std::function<void()> action);

    // Runs a handler (a key, a menu command, a timer); focus handlers it causes run when it is
    // done.
    void handle(const std::function<void()>& handler) { run(handler, false); }

    // The program has put the focus on `control` (DeskWindow::SetFocus).
    void focusMoved(QWidget* control);

    // The control whose GotFocus ran last (null after its LostFocus, until the next one).
    QWidget* logicalFocus() const { return m_logical; }

    // The key a key press stands for: Qt::Key_Return for Enter (either key), Qt::Key_Escape,
    // else the typed character's code; 0 for keys that type nothing.
    static int typedKey(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        std::function<void()> action;
        bool focus = false; // a focus move (dropped when the move is undone)
    };

    void run(std::function<void()> handler, bool deferred, bool focus = false);
    void queueFocus(QWidget* control, bool in);
    void enter(QWidget* control);
    void leave(QWidget* control);
    // Runs the LostFocus of the logical focus; true when it put the focus straight back.
    bool leaveLogical();
    // Queues the move to the window's focus control when it is not the logical focus; true
    // when there was one.
    bool settle();
    void watch(QObject* control);
    bool keyPress(QObject* watched, int& keyCode);
    void focusIn(QObject* watched);
    void focusOut(QObject* watched);
    // The number of an identity field (2 ... 6) or point field (0 ...); -1 for other controls.
    int identityField(const QObject* watched) const;
    int pointField(const QObject* watched) const;

    DeskWindow& m_w;
    bool m_busy = false;
    std::deque<Item> m_queue;
    QPointer<QWidget> m_logical;
    QPointer<QWidget> m_leaving; // the control whose LostFocus is running
    bool m_bounced = false;
};
