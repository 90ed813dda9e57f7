#pragma once

#include <QObject>
#include <deque>
#include <functional>

class JaktMain;
class QKeyEvent;

// Routes the focus, key and change events of the registration card's controls to the main
// window's handlers (Txt1_GotFocus, Sum_KeyPress, Combo1_LostFocus, ...).
//
// Focus handlers run after the handler that moved the focus has finished, one at a time and
// in the order the focus moved: a key handler that puts the focus elsewhere completes before
// the field it left runs its leave handling. Focus changes caused by a message box or a
// drop-down list are not leaves of the field and run nothing.
class CardEvents : public QObject {
public:
    explicit CardEvents(JaktMain& window);

    // Runs `action` once the handlers now running (and the focus handlers they caused) are
    // done; at once when none is running.
    void afterHandlers(std::function<void()> action);

    // Runs a handler at once; focus handlers it causes run when it is done.
    void handle(const std::function<void()>& handler) { run(handler, false); }

    // The character code a key press stands for: 13 Enter, 27 Escape, else the typed
    // character; 0 for keys that type nothing.
    static int keyAscii(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(std::function<void()> handler, bool deferred);
    void watch(QObject* control);
    bool keyPress(QObject* watched, int& KeyAscii);
    void focusIn(QObject* watched);
    void focusOut(QObject* watched);
    // The number of an identity field (2 ... 6) or point field (0 ...); -1 for other controls.
    int identityField(const QObject* watched) const;
    int pointField(const QObject* watched) const;

    JaktMain& m_w;
    bool m_busy = false;
    std::deque<std::function<void()>> m_queue;
};
