#pragma once

#include <QWidget>
#include <functional>

class Exchange;
class QEventLoop;
class QLabel;

// The small window shown while the desk waits for a start number from the server. Wait() lets
// the program's events (timers included) run while it waits, and asks again every 5 seconds.
class WaitWindow : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window to centre over. restoreFocus: after the wait, gives the focus to
    // the class list classCombo (when visible) and then to focusParking.
    WaitWindow(QWidget* mainWindow, Exchange& exchange, std::function<void()> restoreFocus = {});

    // Returns when startNumberEdit holds a positive number, or when Form_Terminate ended the wait.
    void Wait();
    // Clears the message and hides the window, which ends a running Wait().
    void Form_Terminate();

    QLabel* messageLabel = nullptr;

private:
    void waitSlice(int ms);

    QWidget* m_mainWindow;
    Exchange& m_exchange;
    std::function<void()> m_restoreFocus;
    QEventLoop* m_loop = nullptr;
};
