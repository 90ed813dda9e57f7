/*
 * Owns the exchange and the two timers that drive it, and stands between the exchange and whatever
 * window shows its reports. The exchange reports through this object's private ExchangeView
 * overrides. Each override forwards to the registered display or, when none is set, to the
 * headless view, and some also turn a report into a signal. The current trail, the column choices
 * kept in the settings store's Menu section and the contact state live here, so all windows share
 * them. The exchange is built after the timers that drive it.
 */
#include "competition/competition.h"

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/settingsstore.h"

#include <QTimer>

namespace {

const QString kMenu = QStringLiteral("Menu");

} // namespace

Competition::Competition(Environment& env, Prompts& prompts, QObject* parent)
    : QObject(parent), m_env(env), m_prompts(prompts) {
    setObjectName(QStringLiteral("Competition"));
    m_settings.fillFixedLists();
    // The timers keep the names the debug window and the tests know them by.
    m_startNrTimer = new QTimer(this);
    m_startNrTimer->setObjectName(QStringLiteral("startNumberTimer"));
    m_startNrTimer->setInterval(1000);
    m_applyTimer = new QTimer(this);
    m_applyTimer->setObjectName(QStringLiteral("applyTimer"));
    m_applyTimer->setInterval(1007);
    // The exchange gets this object as its view; the cast works here because ExchangeView is a
    // private base, reachable only inside the class.
    m_exchange = std::make_unique<Exchange>(env, prompts, static_cast<ExchangeView&>(*this));
    // Each tick goes through runTick, so a tick runner that is set later still wraps every tick.
    connect(m_startNrTimer, &QTimer::timeout, this,
            [this] { runTick([this] { m_exchange->onStartNumberTick(); }); });
    connect(m_applyTimer, &QTimer::timeout, this,
            [this] { runTick([this] { m_exchange->onApplyTick(); }); });
}

Competition::~Competition() {
    // The timers stop first, so no tick reaches the exchange while it is being destroyed.
    stopTimers();
    m_display = nullptr; // whatever the exchange still reports on its way out goes nowhere
    // The exchange is reset here, while the headless view and the settings it may still report to
    // are alive.
    m_exchange.reset();
}

void Competition::runTick(const std::function<void()>& tick) {
    if (m_tickRunner)
        m_tickRunner(tick);
    else
        tick();
}

void Competition::startTimers() {
    m_startNrTimer->start();
    m_applyTimer->start();
}

void Competition::stopTimers() {
    m_startNrTimer->stop();
    m_applyTimer->stop();
}

void Competition::open() {
    prepareStart();
    m_exchange->loadDatabaseFolder();
}

void Competition::prepareStart() {
    Exchange& x = *m_exchange;
    x.trailId = 1;
    x.lostContact = false;
    x.thisComputer = Exchange::shareName(m_env.computerName());
    x.lastErrorCode = 0;
    x.lastErrorCount = 0;
    x.InfoKlubb = TrailSettings::storedKlubb(m_env.settings());
    // Cleared so that the first lost-contact report after a start emits contactChanged.
    m_contactShownLost = false;
}

// --- Trail settings and the current trail ---

void Competition::loadSettings(const QStringList& printerNames) {
    CompetitionDatabase db = m_exchange->db();
    // An unset LOCALAPPDATA variable gives an empty string.
    m_settings.load(db, m_env.settings(), m_exchange->DBPath, qEnvironmentVariable("LOCALAPPDATA"),
                    m_exchange->InfoKlubb, printerNames);
}

long Competition::currentTrail() const {
    return m_exchange->trailId;
}

void Competition::switchTrail(long trail) {
    m_exchange->trailId = trail;
    emit trailSwitched(trail);
}

void Competition::nextTrail() {
    const long trail = currentTrail() + 1;
    // With three trails, trail 3 goes on to trail 1.
    switchTrail(trail > m_settings.scrAntStigar ? 1 : trail);
}

void Competition::previousTrail() {
    const long trail = currentTrail() - 1;
    // From trail 1 the trail count is taken; max keeps the result at 1 when the count is 0 or
    // less.
    switchTrail(trail < 1 ? std::max(1L, m_settings.scrAntStigar) : trail);
}

// --- Column choices ---

const QStringList& Competition::columnKeys() {
    // Built once, on the first call; the order matches the indices of m_columns and of
    // setColumnShown.
    static const QStringList keys{QStringLiteral("KolStartnr"), QStringLiteral("KolNamn"),
                                  QStringLiteral("KolAdress"),  QStringLiteral("KolPostadress"),
                                  QStringLiteral("KolTelefon"), QStringLiteral("KolJaktklubb"),
                                  QStringLiteral("KolPoang"),   QStringLiteral("KolSkilje"),
                                  QStringLiteral("KolTidin"),   QStringLiteral("KolTidut")};
    return keys;
}

void Competition::setColumnShown(int choice, bool shown) {
    // at() throws std::out_of_range for a choice outside 0 to 9, and the signal is only emitted
    // when the value changes.
    bool& column = m_columns.at(size_t(choice));
    if (column == shown)
        return;
    column = shown;
    emit columnsChanged();
}

void Competition::loadColumnChoices() {
    SettingsStore& store = m_env.settings();
    for (int k = 0; k < kColumnChoices; ++k) {
        const QString v = store.GetSetting(kMenu, columnKeys().at(k));
        // An empty setting keeps the default in m_columns; otherwise only "True", in any letter
        // case, counts as shown, so "true" gives true and "1" gives false.
        if (!v.isEmpty())
            m_columns[size_t(k)] = v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    }
}

void Competition::storeColumnChoices() {
    SettingsStore& store = m_env.settings();
    for (int k = 0; k < kColumnChoices; ++k)
        store.SaveSetting(kMenu, columnKeys().at(k),
                          m_columns[size_t(k)] ? QStringLiteral("True") : QStringLiteral("False"));
}

bool Competition::contactLost() const {
    return m_exchange->lostContact;
}

// --- What the exchange reports: handed on to the display, turned into signals ---

namespace {

// Chooses the receiver of a report: the registered display, else the headless view, so the
// forwarding overrides never dereference null.
ExchangeView& shown(ExchangeView* display, ExchangeView& headless) {
    return display ? *display : headless;
}

} // namespace

void Competition::setDatabaseCaption(const QString& caption) {
    shown(m_display, m_headless).setDatabaseCaption(caption);
}

void Competition::setStatus(const QString& text) {
    shown(m_display, m_headless).setStatus(text);
}

void Competition::trace(const QString& message) {
    shown(m_display, m_headless).trace(message);
}

void Competition::setTimerCaption(TimerFrame frame, const QString& caption) {
    shown(m_display, m_headless).setTimerCaption(frame, caption);
}

void Competition::setRuntime(const QString& text) {
    shown(m_display, m_headless).setRuntime(text);
}

void Competition::cutTrace() {
    shown(m_display, m_headless).cutTrace();
}

void Competition::refreshDebugStatus() {
    shown(m_display, m_headless).refreshDebugStatus();
}

void Competition::showContact(bool lost) {
    // The exchange reports the state at every check; the signal is for the changes.
    const bool wasLost = m_contactShownLost;
    m_contactShownLost = lost;
    shown(m_display, m_headless).showContact(lost);
    if (lost != wasLost)
        emit contactChanged(lost);
}

void Competition::showWaiting(int changes) {
    shown(m_display, m_headless).showWaiting(changes);
}

void Competition::setStartNrInterval(int ms) {
    m_startNrTimer->setInterval(ms);
}

QString Competition::startNrText() const {
    // Written out instead of going through shown(), which needs a non-const view while this method
    // is const.
    return m_display ? m_display->startNrText() : m_headless.startNrText();
}

void Competition::setStartNrText(const QString& text) {
    shown(m_display, m_headless).setStartNrText(text);
}

void Competition::showForm(bool enabled) {
    shown(m_display, m_headless).showForm(enabled);
}

long Competition::loadSettingsAndInitForm() {
    long r = 0;
    // Only a Desk display reloads the settings itself, and its return value is passed on;
    // otherwise 0 is returned after the competition reloads with no printer names.
    if (deskShown()) {
        r = m_display->loadSettingsAndInitForm();
    } else {
        loadSettings();
        emit settingsReloaded();
    }
    // Emitted in both cases, after the reload, so listeners see the new settings.
    emit databaseReplaced();
    return r;
}

void Competition::trailSettingsChanged() {
    if (deskShown()) {
        m_display->trailSettingsChanged();
        return;
    }
    loadSettings();
    emit settingsReloaded();
}

void Competition::updateStat() {
    shown(m_display, m_headless).updateStat();
}

void Competition::checkWindowState() {
    shown(m_display, m_headless).checkWindowState();
}

void Competition::changesApplied() {
    shown(m_display, m_headless).changesApplied();
    // The signal follows the display's update.
    emit resultsApplied();
}

void Competition::releaseLocalDatabase() {
    shown(m_display, m_headless).releaseLocalDatabase();
}
