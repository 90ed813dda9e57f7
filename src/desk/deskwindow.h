#pragma once

#include "debuglog/debugtrace.h"
#include "exchange/exchangeview.h"
#include "trails/trailsettings.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// Registration desk handlers
struct AdminHooks;
class CardEvents;
class ListWindow;
class WaitWindow;
struct HunterRow;
struct TrailRules;

class Competition;
class Environment;
class Exchange;
class SettingsDialog;
struct CardContent;
class Prompts;
class DebugWindow;
struct DebugStatus;
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;

// The program's main window: the registration desk of the current trail, its menus and
// timers, and the owner of the exchange state. Registration, scoring and check-in handlers
// live in their own files (desk/registration.cpp, desk/scoring.cpp, desk/checkin.cpp) and work
// on the public controls below.
class DeskWindow : public QMainWindow, public ExchangeView {
    Q_OBJECT
public:
    enum class Timers { Start, Stopped };

    // The desk of a competition made elsewhere (it must outlive the window). Timers::Stopped
    // leaves the timers idle (tests call the handlers themselves).
    explicit DeskWindow(Competition& competition, Timers timers = Timers::Start,
                        QWidget* parent = nullptr);
    // The desk with a competition of its own.
    DeskWindow(Environment& env, Prompts& prompts, Timers timers = Timers::Start,
               QWidget* parent = nullptr);
    ~DeskWindow() override;

    // The command-line arguments after the program name ("/STIG:2", "/TID:15", "/V").
    void setCommandLine(const QStringList& args) { m_commandLine = args; }

    // --- Start-up, shutdown, window state ---
    void startUp();
    void onQuit();
    long InitForm();
    void setStations(long n);
    void ShowForm(bool i);
    void showDatabaseCaption();
    void ShowButton(bool& shown);
    void ShowButton(bool&& shown) { ShowButton(shown); }
    void ensurePlaceDatabase();
    void onShowDebugWindow();
    void onAbout();

    // --- Trails and classes ---
    void LoadInfo();
    void fillClassCombo();
    void onNextTrail();
    void onPreviousTrail();
    void SwitchStig();

    // --- Layout ---
    void relayout();

    // --- Timers ---
    void onStatisticsTick();
    void stopTimers();
    // Paints a control's background (text boxes, labels, frames).
    static void setBackground(QWidget* widget, const QColor& color);

    // --- Hooks the registration, scoring, check-in and list parts define ---
    void clearCardFields(bool keepName = false);
    void SaveCard();
    long checkCardChange();
    long ShowCardNr(const QString& StartNr);
    long CheckUpdate();
    void UpdateStat();
    void onCheckIn();
    void onNewShooter();
    void onEnterPoints();
    void onSearchName();
    void onRemoveShooter();
    void onShowCombinedStatistics();
    void onNewDatabase();
    void onConnectToServer();
    void onOpenDatabase();
    void onImportShooters();
    void onPrintList();
    void onPrintCard();
    void onShowList();
    void onTrailSettings();
    // The start card of the shooter on the form in a preview, from where it can be printed or
    // saved as PDF.
    void onPreviewCard();
    // The settings dialog once it has been opened.
    ::SettingsDialog* infoDialog() const { return m_infoDialog; }
    // The card as printed: the form's fields, the class name and the current trail's name.
    CardContent cardContent() const;
    // The folder of the start-card layout file: the database folder on this computer.
    QString cardFolder() const;
    // "/V": the list window's automatic display (setAutoDisplay with true).
    void startAutoDisplay();
    // The key preview: sees every key press in the window while m_keyPreview is on. Return true
    // to swallow the key.
    bool previewKey(QWidget* receiver, QKeyEvent* event);

    // --- State of the window (the shared state is in competition()) ---
    Competition& competition() const { return m_competition; }
    Exchange& exchange() { return *m_exchange; }
    const Exchange& exchange() const { return *m_exchange; }
    TrailSettings& trailSettings() { return m_info; }
    const TrailSettings& trailSettings() const { return m_info; }
    DebugTrace& debugTrace() { return m_trace; }
    DebugWindow* debugWindow() const { return m_debug; }
    Environment& env() const { return m_env; }
    Prompts& prompts() const { return m_prompts; }

    // --- The card's state, read out (tests, the debug window) ---
    long stationCount() const { return m_stationCount; }
    long tieBreakIndex() const { return m_tieBreakIndex; } // the Skilje field's index in pointEdits
    long maxPointsPerStation() const { return m_maxPointsPerStation; }
    long maxTieBreakPoints() const { return m_maxTieBreakPoints; }
    // The database row chosen in the name search without a start number; -1 when none.
    long searchedRowId() const { return searchRowId; }
    void setSearchedRowId(long id) { searchRowId = id; }
    bool keyPreviewOn() const { return m_keyPreview; }
    bool cardFilling() const { return m_fillingCard; } // the program fills the card: no edit
    bool pointsAccepted() const { return m_pointsAccepted; }
    // The start number of the card as last loaded or saved.
    QString loadedStartNr() const { return savedStartNr; }
    void forgetLoadedStartNr() { savedStartNr.clear(); }
    long lastFieldIndex() const { return cardMark; } // the field loop's index after its last run
    QString secondsPerPage() const { return m_secondsPerPage; }
    bool autoDisplayStarted() const { return m_autoDisplayStarted; }

    // Registration desk handlers (desk/registration.cpp, saving.cpp, scoring.cpp, checkin.cpp).
    // Events of the card's controls reach them through CardEvents (desk/cardevents.h).
    void connectCardEvents();
    bool onFormKey(int& keyCode);
    void onFocusParked() {}
    void onStartNumberFocusIn();
    void onStartNumberKey(int& keyCode);
    void onStartNumberFocusOut();
    void onIdentityFocusIn(int index); // nameEdit ... clubEdit by their number
    void onIdentityKey(int index, int& keyCode);
    void onIdentityFocusOut(int index);
    void onIdentityEdited(int index);
    void onClassFocusIn();
    void onClassChosen();
    void onClassKey(int& keyCode);
    void onClassFocusOut();
    void ShowID(long ID);
    void onEscape();
    void SaveHunter(bool setTimeIn, bool withoutStartNumber, bool printCard);
    void saveOtherTrails(); // the identity copied to the shooter's rows on other trails
    void onPointFocusIn(int Index);
    void onPointKey(int Index, int& keyCode);
    void onPointFocusOut(int Index);
    void onPointEdited(int Index);
    void onTotalKey(int& keyCode);
    void onTotalFocusOut();
    void onTotalEdited();
    void SaveScore();
    void printStartCard();                // the start card of the shooter on the card
    QLineEdit* cardText(int index) const; // startNumberEdit ... clubEdit by their number
    // A focus move of the program: the LostFocus and GotFocus handlers run after the handler
    // now running, whether or not the window has the activation.
    void SetFocus(QWidget* control);
    // The card's own command (menu, button, timer): focus moves it makes run their handlers.
    void command(const std::function<void()>& handler);
    void setFocusColor(QWidget* field);
    void setNormalColor(QWidget* field);
    void setCardMarker(bool edited);
    bool cardEdited() const;
    QString timeNow() const; // "HH:MM"
    TrailRules trailRules() const;
    bool limitAccepted(const QString& text); // beep, limit message; true on OK
    void regainActivation();                 // after the waiting window, before focus moves
    // After a save: says so when it only reached this desk's outbox, and shows the count.
    void showSaveWaiting();

    // --- ExchangeView ---
    void setDatabaseCaption(const QString& caption) override;
    void setStatus(const QString& text) override;
    void trace(const QString& message) override;
    void setTimerCaption(TimerFrame frame, const QString& caption) override;
    void setRuntime(const QString& text) override;
    void cutTrace() override;
    void refreshDebugStatus() override;
    void showContact(bool lost) override;
    void showWaiting(int changes) override;
    QString startNrText() const override;
    void setStartNrText(const QString& text) override;
    void showForm(bool enabled) override { ShowForm(enabled); }
    long loadSettingsAndInitForm() override;
    void trailSettingsChanged() override;
    void updateStat() override { UpdateStat(); }
    void checkWindowState() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CardEvents;
    friend class DeskImportCard;
    friend AdminHooks deskAdminHooks(DeskWindow& w);

    long m_tieBreakIndex = 20;
    long m_maxPointsPerStation = 10;
    long m_maxTieBreakPoints = 200;
    long m_stationCount = 0;
    bool searchActive = false;
    long searchRowId = -1;
    // The start number whose check-in waits for a class (onCheckIn); 0 when none.
    long m_checkInNumber = 0;
    long cardMark = 0; // a key code or a CardMark (desk/cardmark.h)
    bool m_fillingCard = false;
    bool m_keyPreview = false;
    QString m_secondsPerPage; // "/TID:": seconds per page of the automatic display
    bool m_autoDisplayStarted = false;

    // Card snapshot (the card as last loaded or saved).
    QString savedStartNr, savedName, savedAddress, savedPostalAddress, savedPhone, savedClub,
        savedClass, savedTotal;
    std::array<QString, 41> savedPoints;
    bool m_savedWaiting = false; // the last save waits in the outbox for the server
    bool m_contactLostShown = false;
    bool m_pointsAccepted = true;
    // The last check of totalEdit ended with Cancel on a limit box: the focus is back in totalEdit
    // for the correction.
    bool m_limitCancelled = false;
    CardEvents* m_cardEvents = nullptr;
    WaitWindow* m_wait = nullptr;

    // --- Controls ---
    QLabel* startNumberCaption;
    QLabel* classCaption;
    QLabel* nameCaption;
    QLabel* addressCaption;
    QLabel* postalAddressCaption;
    QLabel* phoneCaption;
    QLabel* clubCaption;
    QLabel* timesCaption;
    QLineEdit* startNumberEdit;
    QComboBox* classCombo;
    QLineEdit* nameEdit;
    QLineEdit* addressEdit;
    QLineEdit* postalAddressEdit;
    QLineEdit* phoneEdit;
    QLineEdit* clubEdit;
    QLabel* timesLabel;
    QPushButton* checkInButton;
    QGroupBox* pointsBox;
    std::vector<QLineEdit*> pointEdits; // pointEdits(0) ... pointEdits(40)
    QLineEdit* totalEdit;
    std::vector<QLabel*> pointCaptions; // pointCaptions(0) ... pointCaptions(11)
    QGroupBox* statisticsBox;
    QLineEdit* startedCountEdit;
    QLineEdit* finishedCountEdit;
    QLineEdit* remainingCountEdit;
    QLabel* startedCountCaption;
    QLabel* finishedCountCaption;
    QLabel* remainingCountCaption;
    QLabel* databaseCaption;
    QLabel* statusLabel;
    QLabel* cardMarker;
    QFrame* focusParking;

    QTimer* startNumberTimer;
    QTimer* applyTimer;
    QTimer* statisticsTimer;

    // --- Menus ---
    QMenu* fileMenu;
    QAction* newDatabaseAction;
    QAction* connectToServerAction;
    QAction* openDatabaseAction;
    QAction* importShootersAction;
    QAction* importSeparator;
    QAction* printFormatAction;
    QAction* printCardAction;
    QAction* previewCardAction;
    QAction* quitSeparator;
    QAction* quitAction;
    QMenu* editMenu;
    QAction* newShooterAction;
    QAction* enterPointsAction;
    QAction* recountPointsAction;
    QAction* searchNameAction;
    QAction* removeSeparator;
    QAction* removeShooterAction;
    QAction* timeInSeparator;
    QAction* changeTimeInAction;
    QMenu* viewMenu;
    QAction* showListsAction;
    QAction* nextTrailAction;
    QAction* previousTrailAction;
    QAction* statisticsSeparator;
    QAction* combinedStatisticsAction;
    QAction* settingsSeparator;
    QAction* settingsAction;
    QMenu* helpMenu;
    QAction* manualAction;
    QAction* aboutAction;
    QAction* aboutSeparator;
    QAction* debugSeparator;
    QAction* debugAction;

    void connectCompetition();
    // The list window, made on first use, and the way back from it.
    ::ListWindow* listWindow();
    void returnFromList();
    void openCardFromList(const QString& startNr);
    void createControls();
    void createMenus();
    void createTimers(Timers timers);
    void obeyCommandLine();
    void placeWindow();
    void restoreWindow();
    void storeWindow(QWidget* window, bool withSize);
    DebugStatus debugStatus() const;
    // The question before unsaved edits are thrown away; false when they are kept.
    bool discardEdits();
    // A loaded row onto the card: class and identity fields; points, total and times.
    void showIdentity(const HunterRow& row);
    void showScores(const HunterRow& row);

    DeskWindow(Competition* shared, Competition* own, Timers timers, QWidget* parent);
    Competition& m_competition;
    Environment& m_env;
    Prompts& m_prompts;
    TrailSettings& m_info;
    DebugTrace m_trace;
    Exchange* m_exchange;
    DebugWindow* m_debug = nullptr;
    ::ListWindow* m_listWindow = nullptr; // the list window once it exists
    QStringList m_commandLine;
    QWidget* m_form = nullptr; // the client area the layout works in
    Qt::WindowStates m_prevState;
    double m_dbnHeight = 600; // databaseCaption's current height in twips
    bool m_ending = false;
    ::SettingsDialog* m_infoDialog = nullptr;
    bool m_keepCard = false; // a settings reload keeps the card with unsaved edits
};
