#pragma once

#include "exchange/exchangeview.h"
#include "trails/trailsettings.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class Environment;
class Exchange;
class Prompts;
class QTimer;

// The competition one program instance takes part in, as every window shares it: the
// transaction exchange, the trail settings with the current trail and the classes, the list
// window's column choices and the contact state with the database folder. Windows take this
// object, never each other, and follow its signals.
//
// It needs no window: in a QCoreApplication a headless owner builds it, calls open() and
// startTimers(), and the exchange numbers, applies and answers start-number requests on its
// own. A window that wants to show what the exchange reports (status line, debug window,
// start-number field) registers itself with setDisplay(); without one those reports go
// nowhere.
class Competition : public QObject, private ExchangeView {
    Q_OBJECT
public:
    Competition(Environment& env, Prompts& prompts, QObject* parent = nullptr);
    ~Competition() override;

    Exchange& exchange() { return *m_exchange; }
    const Exchange& exchange() const { return *m_exchange; }
    Environment& env() const { return m_env; }
    Prompts& prompts() const { return m_prompts; }

    // Who is shown what the exchange reports (status, trace, debug window, start-number
    // field); nullptr for nobody. A Reports display (e.g. a headless owner's log) gets the
    // reports only and the competition reloads the settings itself; the Desk display (the
    // window with the card) reloads them in its loadSettingsAndInitForm and
    // trailSettingsChanged, through loadSettings and announceSettingsReloaded, so that it can
    // keep a card being typed.
    enum class DisplayRole { Reports, Desk };
    void setDisplay(ExchangeView* display, DisplayRole role = DisplayRole::Reports) {
        m_display = display;
        m_displayRole = role;
    }
    ExchangeView* display() const { return m_display; }

    // --- Starting and the timers ---
    // What the start-up does to the exchange before any window is shown: this computer's
    // name, the club, trail 1, then the load of the configured database folder ("DB"/"Path"
    // of the settings store, the program folder's JaktDB when empty). On a local folder this
    // instance becomes its server.
    void open();
    // open() without the load: a window shows itself between the two.
    void prepareStart();
    // The start-number/contact tick (1000 ms, kLostCheckMs while contact is lost) and the apply
    // tick (1007 ms). tickRunner, when set, runs each tick (the desk uses it so that focus
    // moves made by a tick run their handlers); the ticks stop with stopTimers or destruction.
    void startTimers();
    void stopTimers();
    void setTickRunner(std::function<void(const std::function<void()>&)> tickRunner) {
        m_tickRunner = std::move(tickRunner);
    }
    QTimer* startNrTimer() const { return m_startNrTimer; }
    QTimer* applyTimer() const { return m_applyTimer; }

    // --- Trail settings, the current trail and the classes ---
    TrailSettings& trailSettings() { return m_settings; }
    const TrailSettings& trailSettings() const { return m_settings; }
    // Loads the trail settings from the local database and this computer's settings;
    // printerNames are the system's printers (windows pass them, a headless owner none).
    void loadSettings(const QStringList& printerNames = {});
    // Says that the settings were (re)loaded: the windows rebuild their class lists and margins.
    void announceSettingsReloaded() { emit settingsReloaded(); }

    long currentTrail() const;
    long trailCount() const { return m_settings.scrAntStigar; }
    QString currentTrailName() const { return m_settings.trailName(currentTrail()); }
    // &HBBGGRR colour of the current trail; -1 while the colours are not loaded.
    long currentTrailColor() const { return m_settings.trailColor(currentTrail()); }
    // Switches to a trail and says so.
    void switchTrail(long trail);
    // The next or previous trail, from the last to the first and back.
    void nextTrail();
    void previousTrail();
    // The nine class names.
    const QStringList& classes() const { return m_settings.cmbJaktklass; }

    // --- The list window's column choices (menu "Kolumner") ---
    static constexpr int kColumnChoices = 10;
    // "KolStartnr" ... "KolTidut": their keys in section "Menu" of the settings store, in the
    // order Startnummer, Namn, Adress, Postadress, Telefon, Jaktklubb, Poäng, Skilje, Tid in,
    // Tid ut.
    static const QStringList& columnKeys();
    const std::array<bool, kColumnChoices>& columnChoices() const { return m_columns; }
    bool columnShown(int choice) const { return m_columns.at(size_t(choice)); }
    void setColumnShown(int choice, bool shown);
    // From and into the settings store (at start-up and at the end of the program).
    void loadColumnChoices();
    void storeColumnChoices();

    // --- Contact with the database folder ---
    bool contactLost() const;

signals:
    // Numbered changes were applied to the local database (results may have changed).
    void resultsApplied();
    // A database folder was loaded: the local database is (possibly) another file now.
    void databaseReplaced();
    // The current trail changed through switchTrail.
    void trailSwitched(long trail);
    // Contact with the database folder lost (true) or back (false).
    void contactChanged(bool lost);
    // The trail settings were reloaded (after a load or a settings change from any computer).
    void settingsReloaded();
    // A column choice changed.
    void columnsChanged();

private:
    // --- ExchangeView: what the exchange reports ---
    void setDatabaseCaption(const QString& caption) override;
    void setStatus(const QString& text) override;
    void trace(const QString& message) override;
    void setTimerCaption(TimerFrame frame, const QString& caption) override;
    void setRuntime(const QString& text) override;
    void cutTrace() override;
    void refreshDebugStatus() override;
    void showContact(bool lost) override;
    void showWaiting(int changes) override;
    void setStartNrInterval(int ms) override;
    QString startNrText() const override;
    void setStartNrText(const QString& text) override;
    void showForm(bool enabled) override;
    long loadSettingsAndInitForm() override;
    void trailSettingsChanged() override;
    void updateStat() override;
    void checkWindowState() override;
    void changesApplied() override;
    void releaseLocalDatabase() override;

    void runTick(const std::function<void()>& tick);

    Environment& m_env;
    Prompts& m_prompts;
    TrailSettings m_settings;
    std::array<bool, kColumnChoices> m_columns{
        {true, true, false, true, false, false, true, false, false, false}};
    ExchangeView* m_display = nullptr;
    DisplayRole m_displayRole = DisplayRole::Reports;
    bool m_contactShownLost = false; // what contactChanged last said
    bool deskShown() const { return m_display && m_displayRole == DisplayRole::Desk; }
    HeadlessView m_headless; // stands in for a missing display
    std::function<void(const std::function<void()>&)> m_tickRunner;
    QTimer* m_startNrTimer = nullptr;
    QTimer* m_applyTimer = nullptr;
    std::unique_ptr<Exchange> m_exchange;
};
