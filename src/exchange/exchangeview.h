#pragma once

#include <QString>

// What the exchange shows or asks of its owner. The competition (competition/competition.h)
// implements it and hands the display part on to the desk window when there is one; tests of
// the exchange alone use HeadlessView. Every method has a harmless default, so the exchange
// runs without any window.
class ExchangeView {
public:
    enum class TimerFrame { StartNr, WriteDB, Statistik };

    virtual ~ExchangeView() = default;

    // The label databaseCaption: "Upd:" + number while replaying.
    virtual void setDatabaseCaption(const QString& caption) { (void)caption; }
    // The status line statusLabel (caption and tool tip).
    virtual void setStatus(const QString& text) { (void)text; }
    // A debug trace line (the message alone; the debug log adds the date and time).
    virtual void trace(const QString& message) { (void)message; }
    // The caption of a timer's frame in the debug window ("-> onApplyTick" or empty).
    virtual void setTimerCaption(TimerFrame frame, const QString& caption) {
        (void)frame;
        (void)caption;
    }
    // txtRuntime: "Mäter..." or the duration of the last start-number tick.
    virtual void setRuntime(const QString& text) { (void)text; }
    // The start of each start-number tick: cut the trace text to its first 10000 characters.
    virtual void cutTrace() {}
    // Refresh the debug window's status fields from the current state.
    virtual void refreshDebugStatus() {}
    // Contact with the database folder lost or restored: colours, errorLabel, the status text.
    virtual void showContact(bool lost) { (void)lost; }
    // How many changes wait in this desk's outbox for the server.
    virtual void showWaiting(int changes) { (void)changes; }
    // The interval of startNumberTimer (1000 ms, or 60000 ms while contact is lost).
    virtual void setStartNrInterval(int ms) { (void)ms; }
    // The start-number field startNumberEdit.
    virtual QString startNrText() const { return m_txt1; }
    virtual void setStartNrText(const QString& text) { m_txt1 = text; }
    // Enable or disable the registration part of the window (ShowForm).
    virtual void showForm(bool enabled) { (void)enabled; }
    // LoadInfo, LoadMargSettings and InitForm after a load; 0 or InitForm's error number.
    virtual long loadSettingsAndInitForm() { return 0; }
    // LoadInfo, LoadMargSettings and InitForm after a change of trail settings was applied.
    virtual void trailSettingsChanged() {}
    // UpdateStat after a successful load.
    virtual void updateStat() {}
    // The window state check of the start-number tick (previousWindowState, relayout).
    virtual void checkWindowState() {}
    // Numbered changes were applied to the local database and committed (after each tick's
    // run, not per file).
    virtual void changesApplied() {}
    // The list window lets go of the local database before it is moved (BackupMDB).
    virtual void releaseLocalDatabase() {}

private:
    QString m_txt1;
};

// The view of an instance without windows.
class HeadlessView : public ExchangeView {};
