/*
 * Brings the desk up and takes it down. startUp first sets the same scoring limits that
 * setStations uses for a hagelstig trail, then places the window and prepares the competition. It
 * shows the window with a waiting caption while the database folder loads, and applies the command
 * line only after that. Window placement goes through the settings store's Window section:
 * storeWindow writes a state code and the outer frame in twips, and restoreWindow reads them back
 * and takes the frame off. closeEvent sends a close through onQuit and refuses it when the user
 * keeps unsaved edits.
 */
#include "desk/deskwindow.h"

#include "competition/competition.h"

#include "data/competitiondatabase.h"
#include "data/placdb.h"
#include "exchange/exchange.h"
#include "lists/listwindow.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/fieldnumber.h"
#include "platform/widgets/twips.h"
#include "web/webservice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <optional>

namespace {

// Section names in the settings store: window placement is kept under one, the database connection
// under the other.
const QString kWindow = QStringLiteral("Window");
const QString kDB = QStringLiteral("DB");

// The value after an option on the command line (searched without regard to case), nothing
// when the option is not there.
std::optional<QString> optionValue(const QString& commandLine, const QString& option, int length) {
    // Only the first match counts, and the value is cut by character count rather than at a space.
    // For example, "/TID:15 /V" with length 3 gives "15 " and "/stig:2" with length 1 gives "2".
    const int at = commandLine.indexOf(option, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return commandLine.mid(at + option.size(), length);
}

} // namespace

// The order matters. The defaults and fixed lists come before anything reads them, the window is
// shown before the slow database load so the caption can be seen, and the command line comes last
// so a trail switch works on the loaded database.
void DeskWindow::startUp() {
    Exchange& x = *m_exchange;
    // These three defaults equal the hagelstig branch of setStations (tie-break field 20, 10
    // points per station, 200 tie-break points), so they hold until InitForm reads the real
    // station count.
    m_tieBreakIndex = 20;
    m_maxPointsPerStation = 10;
    m_maxTieBreakPoints = 200;
    m_info.fillFixedLists();

    placeWindow();

    m_competition.loadColumnChoices();

    ensurePlaceDatabase();

    m_competition.prepareStart();
    searchActive = false;
    searchRowId = -1;

    databaseCaption->setText(QStringLiteral("Kontaktar server..."));
    show();
    // Lets the window paint and get its frame from the window manager before loadDatabaseFolder
    // blocks.
    QCoreApplication::processEvents();
    // Only now is the window frame known: place again so the stored outer size is kept.
    if (frameGeometry().size() != size())
        placeWindow();

    // The caption is cleared only after this returns, so the waiting text stays up for the whole
    // load.
    x.loadDatabaseFolder();

    databaseCaption->setText(QString());
    SetFocus(focusParking);

    obeyCommandLine();
}

// Before the window is shown, frameGeometry has no frame in it, so the centring can be off by the
// frame size; startUp calls this again once the frame is known.
void DeskWindow::placeWindow() {
    // Centre on the screen, then restore what was stored.
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - frameGeometry().width()) / 2,
             s.top() + (s.height() - frameGeometry().height()) / 2);
    }
    // Stored values win over the centring; with nothing stored, restoreWindow keeps the centred
    // position and the current size.
    restoreWindow();
}

// Reads back what storeWindow wrote: WinStat 1 means minimised, 2 means maximised, and any other
// number means a normal window. An empty WinStat leaves the state as it is.
void DeskWindow::restoreWindow() {
    SettingsStore& store = m_env.settings();
    const QString stat = store.GetSetting(kWindow, QStringLiteral("WinStat"));
    if (!stat.isEmpty()) {
        switch (ValLong(stat)) {
        case 1:
            setWindowState(Qt::WindowMinimized);
            break;
        case 2:
            setWindowState(Qt::WindowMaximized);
            break;
        default:
            setWindowState(Qt::WindowNoState);
            break;
        }
    }
    // The stored position and size are only used for a normal window; a minimised or maximised
    // window keeps the geometry the state gives it.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;

    const double tx = Twips::perPixelX(this);
    const double ty = Twips::perPixelY(this);
    // A missing key keeps the current pixel value. A stored value is in twips and is turned into
    // pixels with that axis' twips-per-pixel.
    auto stored = [&](const char* key, double perPixel, int current) {
        const QString v = store.GetSetting(kWindow, QLatin1String(key));
        return v.isEmpty() ? current : Twips::toPixels(Val(v), perPixel);
    };
    // The stored size is the outer size; the frame (when there is one) is taken off.
    const QRect frame = frameGeometry();
    // For example, a frame 1040 pixels wide around a 1024-pixel client gives dw = 16, so a stored
    // outer width of 1040 resizes the client to 1024.
    const int dw = frame.width() - width();
    const int dh = frame.height() - height();
    const int left = stored("WinLeft", tx, frame.left());
    const int top = stored("WinTop", ty, frame.top());
    const int w = stored("WinWidth", tx, frame.width());
    const int h = stored("WinHeight", ty, frame.height());
    move(left, top);
    // The minimum size takes precedence over a stored size that is too small.
    resize(std::max(w - dw, minimumWidth()), std::max(h - dh, minimumHeight()));
}

void DeskWindow::obeyCommandLine() {
    // The arguments are joined with spaces, so an option is found wherever it stands and in any
    // case.
    const QString commandLine = m_commandLine.join(QLatin1Char(' '));

    if (const auto stig = optionValue(commandLine, QStringLiteral("/STIG:"), 1)) {
        // Only one character is read, so "/STIG:12" gives trail 1.
        long d = ValLong(*stig);
        // A trail that does not exist would register shooters nowhere: start on trail 1.
        if (d < 1 || d > m_info.scrAntStigar)
            d = 1;
        m_competition.switchTrail(d); // its caption and colour follow the switch
        UpdateStat();
    }

    // Up to three characters are kept as text; they are not parsed here.
    if (const auto tid = optionValue(commandLine, QStringLiteral("/TID:"), 3))
        m_secondsPerPage = *tid;

    // Any "/V" in the joined line counts, whatever follows it.
    if (commandLine.contains(QStringLiteral("/V"), Qt::CaseInsensitive)) {
        m_autoDisplayStarted = true;
        onShowList();
        startAutoDisplay();
    }

    // "/WEB:<port>" or the stored choice: the results page.
    const QString web = WebService::of(m_competition).startAtLaunch(commandLine);
    // A non-empty result from the web service is shown to the user as a message.
    if (!web.isEmpty())
        showMessage(&m_prompts, web, QStringLiteral("Vovize Viza"), PromptIcon::Exclamation);
}

// The steps run in a fixed order: the unsaved-card question comes first, so answering No leaves
// everything untouched. Then the database connection, column choices and window placement are
// saved and flushed. Only after that is the program ended.
void DeskWindow::onQuit() {
    // An edited card that is not saved would be lost without a word: ask, as when the card is
    // left for another trail or a list.
    if (!discardEdits())
        return;
    const Exchange& x = *m_exchange;
    SettingsStore& store = m_env.settings();
    store.SaveSetting(kDB, QStringLiteral("Conn"), x.cnstConn);
    store.SaveSetting(kDB, QStringLiteral("File"), x.JaktDB);
    store.SaveSetting(kDB, QStringLiteral("Path"), x.DBPath);
    m_competition.storeColumnChoices();
    // The main window is stored with its size. When only the list window is showing, just its
    // position is stored, and the main window's stored size is kept.
    if (isVisible())
        storeWindow(this, true);
    else if (m_listWindow && m_listWindow->isVisible())
        storeWindow(m_listWindow, false);
    // Flushes the store before the event loop ends.
    store.sync();

    // End the program: every window closes at once and the timers stop.
    m_ending = true;
    stopTimers();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void DeskWindow::storeWindow(QWidget* window, bool withSize) {
    SettingsStore& store = m_env.settings();
    const Qt::WindowStates state = window->windowState();
    // Full screen is saved as 2, the same as maximised, so restoreWindow brings it back maximised.
    const int stat = (state & Qt::WindowMinimized)                            ? 1
                     : (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2
                                                                              : 0;
    store.SaveSetting(kWindow, QStringLiteral("WinStat"), NumText(stat));
    // For a minimised or maximised window only the state code is written, so the last normal
    // geometry stays in the store.
    if (stat != 0)
        return;
    const double tx = Twips::perPixelX(window);
    const double ty = Twips::perPixelY(window);
    const QRect frame = window->frameGeometry();
    // Pixels are turned into twips and rounded to a whole number before they are saved as text.
    auto twips = [](int pixels, double perPixel) {
        return NumText(std::lround(Twips::fromPixels(pixels, perPixel)));
    };
    store.SaveSetting(kWindow, QStringLiteral("WinLeft"), twips(frame.left(), tx));
    store.SaveSetting(kWindow, QStringLiteral("WinTop"), twips(frame.top(), ty));
    if (withSize) {
        store.SaveSetting(kWindow, QStringLiteral("WinWidth"), twips(frame.width(), tx));
        store.SaveSetting(kWindow, QStringLiteral("WinHeight"), twips(frame.height(), ty));
    }
}

void DeskWindow::closeEvent(QCloseEvent* event) {
    // If the user keeps the edits, onQuit returns before it sets m_ending, and the close is
    // ignored below.
    if (!m_ending)
        onQuit();
    // "No" to throwing the edits away keeps the program running.
    if (m_ending)
        event->accept();
    else
        event->ignore();
}

void DeskWindow::ensurePlaceDatabase() {
    ::ensurePlaceDatabase(m_env.programDir());
}

// Returns -1 and leaves the form as it is when the database has no stored station count; otherwise
// returns 0.
long DeskWindow::InitForm() {
    CompetitionDatabase db = m_exchange->db();
    const std::optional<long> stations = TrailSettings::storedStations(db);
    if (!stations)
        return -1;
    m_stationCount = *stations;
    // Only a count from 6 to 10 changes which point fields show; any other count keeps the current
    // layout.
    if (m_stationCount >= 6 && m_stationCount <= 10)
        setStations(m_stationCount);
    ShowForm(true);
    // m_keepCard is set only by trailSettingsChanged, so a card being typed survives the reload.
    if (!m_keepCard)
        clearCardFields(false);
    showDatabaseCaption();
    relayout();
    return 0;
}

// On a hagelstig trail, station s has two fields, 2s-2 and 2s-1 (station 6 has fields 10 and 11,
// station 10 has 18 and 19). Field 20 is the tie-break and fields 21 to 40 are hidden. Otherwise
// station s has four fields, 4s-4 to 4s-1 (station 10 has 36 to 39), and field 40 is the
// tie-break. Stations below 6 (hagelstig) or below 3 (otherwise) are never hidden here.
void DeskWindow::setStations(long n) {
    if (m_info.isHagelstig()) {
        for (int s = 6; s <= 10; ++s) {
            pointEdits[size_t(2 * s - 2)]->setVisible(s <= n);
            pointEdits[size_t(2 * s - 1)]->setVisible(s <= n);
            pointCaptions[size_t(s - 1)]->setEnabled(s <= n);
        }
        for (int i = 21; i <= 40; ++i)
            pointEdits[size_t(i)]->setVisible(false);
        m_tieBreakIndex = 20;
        m_maxPointsPerStation = 10;
        m_maxTieBreakPoints = 200;
    } else {
        for (int s = 3; s <= 10; ++s) {
            for (int i = 4 * s - 4; i <= 4 * s - 1; ++i)
                pointEdits[size_t(i)]->setVisible(s <= n);
            pointCaptions[size_t(s - 1)]->setEnabled(s <= n);
        }
        pointEdits[40]->setVisible(true);
        m_tieBreakIndex = 40;
        m_maxPointsPerStation = 11;
        m_maxTieBreakPoints = 440;
    }
}

void DeskWindow::ShowForm(bool i) {
    m_keyPreview = i;
    editMenu->menuAction()->setEnabled(i);
    viewMenu->menuAction()->setEnabled(i);
    importShootersAction->setEnabled(i);
    printCardAction->setEnabled(i);
    previewCardAction->setEnabled(i);
    for (QWidget* w :
         std::initializer_list<QWidget*>{startNumberEdit, nameEdit, addressEdit, postalAddressEdit,
                                         phoneEdit, clubEdit, classCombo, totalEdit})
        w->setEnabled(i);
    // The loop uses the member cardMark as its counter, so it is left at 41.
    for (cardMark = 0; cardMark <= 40; ++cardMark)
        pointEdits[size_t(cardMark)]->setEnabled(i);
    // Disabling the form also resets the trail to 1 and blanks the statistics and times.
    if (!i) {
        m_exchange->trailId = 1;
        if (!m_info.txtStig.isEmpty())
            m_info.txtStig[0].clear();
        startedCountEdit->clear();
        finishedCountEdit->clear();
        remainingCountEdit->clear();
        timesLabel->clear();
    }
}

void DeskWindow::showDatabaseCaption() {
    // An empty first colour entry is taken to mean the settings are not loaded yet.
    if (m_info.cbColor.value(0).isEmpty())
        LoadInfo();
    const long stig = m_exchange->trailId;
    const QString name = m_info.trailName(stig);
    setWindowTitle(QStringLiteral("Vovize Vodorave (") + name + QLatin1Char(')'));
    databaseCaption->setText(name);
    const long color = m_info.trailColor(stig);
    // A negative colour leaves the caption's background as it was.
    if (color >= 0)
        setBackground(databaseCaption, bgrColor(color));
}

void DeskWindow::ShowButton(bool& shown) {
    // The times label and the check-in button swap visibility on the value passed in. A start
    // number of 0 then forces shown to true for the fields and for the caller's variable.
    timesLabel->setVisible(!shown);
    checkInButton->setVisible(shown);
    if (fieldWholeNumber(startNumberEdit) == 0)
        shown = true;
    const QPalette system = QApplication::palette();
    // Fields that are locked take the button colour; fields open for input take the normal base
    // colour.
    const QColor color = system.color(shown ? QPalette::Button : QPalette::Base);
    for (QLineEdit* field : pointEdits) {
        field->setEnabled(!shown);
        setBackground(field, color);
    }
    totalEdit->setEnabled(!shown);
    setBackground(totalEdit, color);
}

// --- Window state the exchange reports ---

long DeskWindow::loadSettingsAndInitForm() {
    // LoadInfo comes before InitForm, so InitForm sees the new settings; its -1 or 0 is passed on.
    LoadInfo();
    m_competition.announceSettingsReloaded();
    return InitForm();
}

void DeskWindow::trailSettingsChanged() {
    // A card being typed at this desk survives a settings change saved elsewhere: the settings
    // still load and the window is laid out again, but the card and its class stay.
    m_keepCard = cardEdited();
    const int klass = classCombo->currentIndex();
    const bool preview = m_keyPreview;
    LoadInfo();
    if (m_keepCard) {
        const bool wasUpd = m_fillingCard;
        // The index is restored with m_fillingCard set, so bringing the class back does not count
        // as an edit of the card.
        m_fillingCard = true;
        classCombo->setCurrentIndex(klass);
        m_fillingCard = wasUpd;
    }
    m_competition.announceSettingsReloaded();
    InitForm();
    if (m_keepCard)
        m_keyPreview = preview; // the typing goes on where it was
    m_keepCard = false;
}
