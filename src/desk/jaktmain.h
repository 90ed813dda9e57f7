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
class JaktList;
class frmWait;
struct HunterRow;
struct TrailRules;

class Competition;
class Environment;
class Exchange;
class Info;
struct CardContent;
class Prompts;
class frmDebug;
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
class JaktMain : public QMainWindow, public ExchangeView {
    Q_OBJECT
public:
    enum class Timers { Start, Stopped };

    // The desk of a competition made elsewhere (it must outlive the window). Timers::Stopped
    // leaves the timers idle (tests call the handlers themselves).
    explicit JaktMain(Competition& competition, Timers timers = Timers::Start,
                      QWidget* parent = nullptr);
    // The desk with a competition of its own.
    JaktMain(Environment& env, Prompts& prompts, Timers timers = Timers::Start,
             QWidget* parent = nullptr);
    ~JaktMain() override;

    // The command-line arguments after the program name ("/STIG:2", "/TID:15", "/V").
    void setCommandLine(const QStringList& args) { m_commandLine = args; }

    // --- Start-up, shutdown, window state ---
    void Form_Load();
    void mAvsluta_Click();
    long InitForm();
    void subSetStationer(long n);
    void ShowForm(bool i);
    void ShowDBN();
    void ShowButton(bool& bShow);
    void ShowButton(bool&& bShow) { ShowButton(bShow); }
    void subChkPlacDB();
    void mDebug_Click();
    void mOm_Click();

    // --- Trails and classes ---
    void LoadInfo();
    void subSetJaktKlass();
    void mNextStig_Click();
    void mPrevStig_Click();
    void SwitchStig();

    // --- Layout ---
    void Form_Resize();

    // --- Timers ---
    void TimerStatistik_Timer();
    void stopTimers();
    // Paints a control's background (text boxes, labels, frames).
    static void setBackground(QWidget* widget, const QColor& color);

    // --- Hooks the registration, scoring, check-in and list parts define ---
    void ClearTxt(bool bKeepName = false);
    void SaveCard();
    long fncChkChange();
    long ShowCardNr(const QString& StartNr);
    long CheckUpdate();
    void UpdateStat();
    void cmdTimeIn_Click();
    void mNyskytt_Click();
    void mPoang_Click();
    void mSok_Click();
    void mTabort_Click();
    void mVisaKombStat_Click();
    void mNydb_Click();
    void mOpenURL_Click();
    void mOppna_Click();
    void mImportDB_Click();
    void mSkrivut_Click();
    void mSkrivKort_Click();
    void mGalist_Click();
    void mJaktInfo_Click();
    // The start card of the shooter on the form in a preview, from where it can be printed or
    // saved as PDF.
    void mForhandsKort_Click();
    // The settings dialog once it has been opened.
    ::Info* infoDialog() const { return m_infoDialog; }
    // The card as printed: the form's fields, the class name and the current trail's name.
    CardContent cardContent() const;
    // The folder of the start-card layout file: the database folder on this computer.
    QString cardFolder() const;
    // "/V": the list window's automatic display (subSetAuto with true).
    void startAutoDisplay();
    // The key preview: sees every key press in the window while KeyPreview is on. Return true
    // to swallow the key.
    bool Form_KeyPreview(QWidget* receiver, QKeyEvent* event);

    // --- State of the window (the shared state is in competition()) ---
    Competition& competition() const { return m_competition; }
    Exchange& exchange() { return *m_exchange; }
    const Exchange& exchange() const { return *m_exchange; }
    TrailSettings& Info() { return m_info; }
    const TrailSettings& Info() const { return m_info; }
    DebugTrace& debugTrace() { return m_trace; }
    frmDebug* debugWindow() const { return m_debug; }
    Environment& env() const { return m_env; }
    Prompts& prompts() const { return m_prompts; }

    // --- The card's state, read out (tests, the debug window) ---
    long stationCount() const { return AntStat; }
    long tieBreakIndex() const { return IndexSkilje; } // the Skilje field's index in Sum
    long maxPointsPerStation() const { return lMaxPointsStation; }
    long maxTieBreakPoints() const { return lMaxPointsSkilje; }
    // The database row chosen in the name search without a start number; -1 when none.
    long searchedRowId() const { return lSokID; }
    void setSearchedRowId(long id) { lSokID = id; }
    bool keyPreviewOn() const { return KeyPreview; }
    bool cardFilling() const { return bUpd; } // the program fills the card: no edit
    bool pointsAccepted() const { return bInputOK; }
    // The start number of the card as last loaded or saved.
    QString loadedStartNr() const { return STxt1; }
    void forgetLoadedStartNr() { STxt1.clear(); }
    long lastFieldIndex() const { return T; } // the field loop's index after its last run
    QString secondsPerPage() const { return sTidPerSida; }
    bool autoDisplayStarted() const { return bAutoDisplay; }

    // Registration desk handlers (desk/registration.cpp, saving.cpp, scoring.cpp, checkin.cpp).
    // Events of the card's controls reach them through CardEvents (desk/cardevents.h).
    void connectCardEvents();
    bool Form_KeyPress(int& KeyAscii);
    void Picture1_GotFocus() {}
    void Txt1_GotFocus();
    void Txt1_KeyPress(int& KeyAscii);
    void Txt1_LostFocus();
    void Txt_GotFocus(int index); // Txt2 ... Txt6 by their number
    void Txt_KeyPress(int index, int& KeyAscii);
    void Txt_LostFocus(int index);
    void Txt_Change(int index);
    void Combo1_GotFocus();
    void Combo1_Click();
    void Combo1_KeyPress(int& KeyAscii);
    void Combo1_LostFocus();
    void ShowID(long ID);
    void subEsc();
    void SaveHunter(bool bSetTidIn, bool bNoStartNr, bool bPrint);
    void subSaveOtherTrails(); // the identity copied to the shooter's rows on other trails
    void Sum_GotFocus(int Index);
    void Sum_KeyPress(int Index, int& KeyAscii);
    void Sum_LostFocus(int Index);
    void Sum_Change(int Index);
    void SumTot_KeyPress(int& KeyAscii);
    void SumTot_LostFocus();
    void SumTot_Change();
    void SaveScore();
    void subSkrivKort();                  // the start card of the shooter on the card
    QLineEdit* cardText(int index) const; // Txt1 ... Txt6 by their number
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
    void setDBN(const QString& caption) override;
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
    friend AdminHooks deskAdminHooks(JaktMain& w);

    long IndexSkilje = 20;
    long lMaxPointsStation = 10;
    long lMaxPointsSkilje = 200;
    long AntStat = 0;
    bool Sok = false;
    long lSokID = -1;
    // The start number whose check-in waits for a class (cmdTimeIn_Click); 0 when none.
    long lCheckInNr = 0;
    long T = 0;
    bool bUpd = false;
    bool KeyPreview = false;
    QString sTidPerSida; // "/TID:": seconds per page of the automatic display
    bool bAutoDisplay = false;

    // Card snapshot (the card as last loaded or saved).
    QString STxt1, STxt2, STxt3, STxt4, STxt5, STxt6, SCombo1, SSumTot;
    std::array<QString, 41> SSum;
    bool m_savedWaiting = false; // the last save waits in the outbox for the server
    bool m_contactLostShown = false;
    bool bInputOK = true;
    // The last check of SumTot ended with Cancel on a limit box: the focus is back in SumTot for
    // the correction.
    bool m_limitCancelled = false;
    CardEvents* m_cardEvents = nullptr;
    frmWait* m_wait = nullptr;

    // --- Controls ---
    QLabel* lblM1;
    QLabel* lblM2;
    QLabel* lblM3;
    QLabel* lblM4;
    QLabel* lblM5;
    QLabel* lblM6;
    QLabel* lblM7;
    QLabel* lblM8;
    QLineEdit* Txt1;
    QComboBox* Combo1;
    QLineEdit* Txt2;
    QLineEdit* Txt3;
    QLineEdit* Txt4;
    QLineEdit* Txt5;
    QLineEdit* Txt6;
    QLabel* lblTid;
    QPushButton* cmdTimeIn;
    QGroupBox* fraPoint;
    std::vector<QLineEdit*> Sum; // Sum(0) ... Sum(40)
    QLineEdit* SumTot;
    std::vector<QLabel*> lblS; // lblS(0) ... lblS(11)
    QGroupBox* fraStat;
    QLineEdit* Stat1;
    QLineEdit* Stat2;
    QLineEdit* Stat3;
    QLabel* lblA1;
    QLabel* lblA2;
    QLabel* lblA3;
    QLabel* DBN;
    QLabel* lblStatus;
    QLabel* picUpdate;
    QFrame* Picture1;

    QTimer* TimerStartNr;
    QTimer* TimerWriteDB;
    QTimer* TimerStatistik;

    // --- Menus ---
    QMenu* mArkiv;
    QAction* mNydb;
    QAction* mOpenURL;
    QAction* mOppna;
    QAction* mImportDB;
    QAction* mSep1;
    QAction* mSkrivut;
    QAction* mSkrivKort;
    QAction* mForhandsKort;
    QAction* mSep2;
    QAction* mAvsluta;
    QMenu* mRedigera;
    QAction* mNyskytt;
    QAction* mPoang;
    QAction* mUppdat;
    QAction* mSok;
    QAction* mSep6;
    QAction* mTabort;
    QAction* mSep3;
    QAction* mNyTidIn;
    QMenu* mVisa;
    QAction* mGalist;
    QAction* mNextStig;
    QAction* mPrevStig;
    QAction* mSep5;
    QAction* mVisaKombStat;
    QAction* mSep9;
    QAction* mJaktInfo;
    QMenu* mHjalp;
    QAction* mHand;
    QAction* mOm;
    QAction* mSep4;
    QAction* mSep7;
    QAction* mDebug;

    void connectCompetition();
    // The list window, made on first use, and the way back from it.
    ::JaktList* listWindow();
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

    JaktMain(Competition* shared, Competition* own, Timers timers, QWidget* parent);
    Competition& m_competition;
    Environment& m_env;
    Prompts& m_prompts;
    TrailSettings& m_info;
    DebugTrace m_trace;
    Exchange* m_exchange;
    frmDebug* m_debug = nullptr;
    ::JaktList* m_listWindow = nullptr; // the list window once it exists
    QStringList m_commandLine;
    QWidget* m_form = nullptr; // the client area the layout works in
    Qt::WindowStates m_prevState;
    double m_dbnHeight = 600; // DBN's current height in twips
    bool m_ending = false;
    ::Info* m_infoDialog = nullptr;
    bool m_keepCard = false; // a settings reload keeps the card with unsaved edits
};
