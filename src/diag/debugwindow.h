#pragma once

#include <QWidget>
#include <functional>

class DebugTrace;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the debug window shows of the main window's state.
struct DebugStatus {
    QString dbPath;
    QString appPath;
    QString comp;
    bool lostConn = false;
    int startNrMs = 0;
    int statistikMs = 0;
    int writeDbMs = 0;
};

// The debug window: the running timer ticks, the run time of the start-number tick, paths,
// computer name, lost contact, timer intervals and the trace text. It exists hidden for the
// whole run; showing it only makes it visible.
class DebugWindow : public QWidget {
    Q_OBJECT
public:
    DebugWindow(DebugTrace& trace, std::function<DebugStatus()> status, QWidget* parent = nullptr);
    ~DebugWindow() override;

    void onRefresh();
    void onClose();

    QGroupBox* logFrame;
    QPlainTextEdit* txtTest;
    QGroupBox* frameInfo;
    QGroupBox* frameTimerStatistik;
    QGroupBox* frameTimerWriteDB;
    QLineEdit* txtRuntime;
    QLineEdit* txtDBPath;
    QLineEdit* txtAppPath;
    QLineEdit* txtComp;
    QLineEdit* txtLostConn;
    QLineEdit* txtTimerStartnr;
    QLineEdit* txtTimerStatistik;
    QLineEdit* txtTimerWriteDB;
    QPushButton* refreshButton;
    QPushButton* closeButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTrace();

    DebugTrace& m_trace;
    std::function<DebugStatus()> m_status;
    QString m_shown; // the trace text txtTest shows
};
