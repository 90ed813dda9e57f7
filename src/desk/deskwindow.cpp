/*
 * Builds the desk window: a constructor binds a shared competition or one of its own, then makes
 * the card's controls, menus, the hidden debug window and the timers, and hooks up the card events
 * last. Competition ticks, the statistics timer and the check-in button all run through command(),
 * so any focus moves they make run their handlers. An application-wide event filter hands this
 * window's key presses to previewKey while m_keyPreview is on. The destructor undoes the filter,
 * the timers, the display role and the tick runner.
 */
#include "desk/deskwindow.h"

#include "competition/competition.h"
#include "diag/debugwindow.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/widgets/colors.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent) {
    return named(new QLabel(caption, parent), name);
}

QLineEdit* textBox(const QString& name, QWidget* parent) {
    return named(new QLineEdit(parent), name);
}

} // namespace

DeskWindow::DeskWindow(Competition& competition, Timers timers, QWidget* parent)
    : DeskWindow(&competition, nullptr, timers, parent) {}

// The competition made here is parented to the window by the main constructor, so it is deleted
// along with the window.
DeskWindow::DeskWindow(Environment& env, Prompts& prompts, Timers timers, QWidget* parent)
    : DeskWindow(nullptr, new Competition(env, prompts), timers, parent) {}

// When shared is non-null it wins. m_env, m_prompts, m_info and m_exchange are read from
// m_competition, so m_competition must stay declared before them in the class.
DeskWindow::DeskWindow(Competition* shared, Competition* own, Timers timers, QWidget* parent)
    : QMainWindow(parent), m_competition(shared ? *shared : *own), m_env(m_competition.env()),
      m_prompts(m_competition.prompts()), m_info(m_competition.trailSettings()),
      m_exchange(&m_competition.exchange()) {
    setObjectName(QStringLiteral("JaktMain"));
    setWindowTitle(QStringLiteral("Vovize Vodorave"));
    // Its own competition goes with the window (a child: the timers are found by name).
    if (own)
        own->setParent(this);
    // The destructor clears this role only if the competition's display is still this window.
    m_competition.setDisplay(this, Competition::DisplayRole::Desk);
    connectCompetition();
    createControls();
    createMenus();
    // The debug window exists, hidden, from the start: the timers write to it before anyone
    // looks at it.
    m_debug = new DebugWindow(
        m_trace, [this] { return debugStatus(); }, this);
    // createTimers may start the timers, so everything their ticks reach must already exist: the
    // controls, the menus and the debug window.
    createTimers(timers);
    m_prevState = windowState();
    // Every key press in the application reaches eventFilter, which keeps only those aimed at a
    // focused widget of this window.
    qApp->installEventFilter(this);
    // The card events need the controls made above, so they are connected last.
    connectCardEvents();
}

DeskWindow::~DeskWindow() {
    // Removed first, so that no key press reaches a window that is being torn down.
    qApp->removeEventFilter(this);
    stopTimers();
    // The exchange goes on without this window (or goes with it, when it is the window's own).
    if (m_competition.display() == this)
        m_competition.setDisplay(nullptr);
    // The tick runner captures this; clearing it keeps a shared competition, which outlives the
    // window, from calling into it through that lambda.
    m_competition.setTickRunner({});
    disconnect(&m_competition, nullptr, this, nullptr);
}

void DeskWindow::createControls() {
    m_form = named(new QWidget(this), QStringLiteral("form"));
    setCentralWidget(m_form);
    // The layout's font sizes are made for Arial's widths: its metric twin keeps labels such
    // as "Postadress" within their width.
    QFont cardFont = m_form->font();
    cardFont.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    m_form->setFont(cardFont);
    setMinimumSize(640, 480);
    // The design size, within the screen.
    QSize size(1024, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    // Example: an available area of 1280x800 keeps 1024x720, and 800x600 gives 800x600. An area of
    // 600x400 is first bounded to 600x400 and then grown back to the 640x480 minimum.
    resize(size.expandedTo(minimumSize()));

    startNumberCaption =
        label(QStringLiteral("startNumberCaption"), QStringLiteral("Startnr"), m_form);
    QFont startNrFont = startNumberCaption->font(); // the layout leaves this label's font alone
    startNrFont.setPointSize(14);
    startNrFont.setBold(true);
    startNumberCaption->setFont(startNrFont);
    classCaption = label(QStringLiteral("classCaption"), QStringLiteral("Klass"), m_form);
    nameCaption = label(QStringLiteral("nameCaption"), QStringLiteral("Namn"), m_form);
    addressCaption = label(QStringLiteral("addressCaption"), QStringLiteral("Adress"), m_form);
    postalAddressCaption =
        label(QStringLiteral("postalAddressCaption"), QStringLiteral("Postadress"), m_form);
    phoneCaption = label(QStringLiteral("phoneCaption"), QStringLiteral("Telefon"), m_form);
    clubCaption = label(QStringLiteral("clubCaption"), QStringLiteral("Jaktklubb"), m_form);
    timesCaption = label(QStringLiteral("timesCaption"), QStringLiteral("Tid in / ut"), m_form);

    startNumberEdit = textBox(QStringLiteral("startNumberEdit"), m_form);
    startNumberEdit->setAlignment(Qt::AlignCenter);
    classCombo = named(new QComboBox(m_form), QStringLiteral("classCombo"));
    // Index 0 is the no-class entry, because onCheckIn treats currentIndex 0 as no class chosen;
    // real classes must follow it.
    classCombo->addItem(QStringLiteral("-"));
    nameEdit = textBox(QStringLiteral("nameEdit"), m_form);
    addressEdit = textBox(QStringLiteral("addressEdit"), m_form);
    postalAddressEdit = textBox(QStringLiteral("postalAddressEdit"), m_form);
    phoneEdit = textBox(QStringLiteral("phoneEdit"), m_form);
    clubEdit = textBox(QStringLiteral("clubEdit"), m_form);
    timesLabel = label(QStringLiteral("timesLabel"), QStringLiteral("-"), m_form);
    checkInButton = named(new QPushButton(QStringLiteral("&Skytt anmälan"), m_form),
                          QStringLiteral("checkInButton"));
    checkInButton->hide();
    // Wrapped in command so that the focus moves onCheckIn makes through SetFocus run their leave
    // and enter handlers.
    connect(checkInButton, &QPushButton::clicked, this,
            [this] { command([this] { onCheckIn(); }); });

    pointsBox = named(new QGroupBox(QStringLiteral("Poäng"), m_form), QStringLiteral("pointsBox"));
    // Indexes 0 to 9 are the stations, 10 is the tie-break (Skilje) and 11 is the total.
    static const char* const stationCaptions[12] = {
        "Station 1", "Station 2", "Station 3", "Station 4",  "Station 5", "Station 6",
        "Station 7", "Station 8", "Station 9", "Station 10", "Skilje",    "Totalt"};
    for (int i = 0; i < 12; ++i) {
        auto* l = label(QStringLiteral("pointCaption(%1)").arg(i),
                        QString::fromLatin1(stationCaptions[i]), pointsBox);
        l->move(8, 0);
        pointCaptions.push_back(l);
    }
    // Forty-one fields, indexes 0 to 40, which match the 41 entries of savedPoints; CardEvents
    // watches every one and passes its index to the point handlers.
    for (int i = 0; i <= 40; ++i) {
        auto* field = textBox(QStringLiteral("pointEdit(%1)").arg(i), pointsBox);
        field->setAlignment(Qt::AlignCenter);
        pointEdits.push_back(field);
    }
    // Only fields 0 to 20 start visible.
    for (int i = 21; i <= 40; ++i)
        pointEdits[size_t(i)]->hide();
    totalEdit = textBox(QStringLiteral("totalEdit"), pointsBox);
    totalEdit->setAlignment(Qt::AlignCenter);

    statisticsBox =
        named(new QGroupBox(QStringLiteral("Statistik"), m_form), QStringLiteral("statisticsBox"));
    startedCountCaption = label(QStringLiteral("startedCountCaption"),
                                QStringLiteral("Antal startande"), statisticsBox);
    finishedCountCaption =
        label(QStringLiteral("finishedCountCaption"), QStringLiteral("Antal i mål"), statisticsBox);
    remainingCountCaption =
        label(QStringLiteral("remainingCountCaption"), QStringLiteral("Antal kvar"), statisticsBox);
    for (QLabel* a : {startedCountCaption, finishedCountCaption, remainingCountCaption})
        a->move(8, 0);
    startedCountEdit = textBox(QStringLiteral("startedCountEdit"), statisticsBox);
    finishedCountEdit = textBox(QStringLiteral("finishedCountEdit"), statisticsBox);
    remainingCountEdit = textBox(QStringLiteral("remainingCountEdit"), statisticsBox);
    for (QLineEdit* s : {startedCountEdit, finishedCountEdit, remainingCountEdit}) {
        s->setReadOnly(true);
        // NoFocus keeps the counts out of the tab order, and CardEvents' settle skips NoFocus
        // widgets, so these fields never become the logical focus.
        s->setFocusPolicy(Qt::NoFocus);
        s->setAlignment(Qt::AlignCenter);
    }

    databaseCaption = label(QStringLiteral("databaseCaption"), QString(), m_form);
    databaseCaption->setAlignment(Qt::AlignCenter);
    databaseCaption->setAutoFillBackground(true);
    databaseCaption->setFrameShape(QFrame::Panel);
    databaseCaption->setFrameShadow(QFrame::Sunken);
    databaseCaption->move(16, 0);
    statusLabel = label(QStringLiteral("statusLabel"), QString(), m_form);
    statusLabel->move(16, 0);
    cardMarker = label(QStringLiteral("cardMarker"), QString(), m_form);
    cardMarker->setAutoFillBackground(true);
    cardMarker->setFrameShape(QFrame::Panel);
    cardMarker->setFrameShadow(QFrame::Sunken);
    setBackground(cardMarker, QApplication::palette().color(QPalette::Button));
    // A 1x1 frame that can take the focus, used as a place to park it away from every field.
    // onCheckIn sends the focus here when the class list is disabled, and CardEvents routes its
    // focus-in to onFocusParked.
    focusParking = named(new QFrame(m_form), QStringLiteral("focusParking"));
    focusParking->setFocusPolicy(Qt::StrongFocus);
    focusParking->setGeometry(0, 0, 1, 1);

    for (QLabel* m : {startNumberCaption, classCaption, nameCaption, addressCaption,
                      postalAddressCaption, phoneCaption, clubCaption, timesCaption})
        m->move(16, 0);
}

void DeskWindow::createTimers(Timers timers) {
    // The exchange's ticks are the competition's; they run as the card's own commands here.
    startNumberTimer = m_competition.startNrTimer();
    applyTimer = m_competition.applyTimer();
    // Each competition tick runs as a card command, so the focus moves it makes run the card's
    // handlers.
    m_competition.setTickRunner([this](const std::function<void()>& tick) { command(tick); });
    statisticsTimer = named(new QTimer(this), QStringLiteral("statisticsTimer"));
    // A refresh roughly every five seconds; each tick runs onStatisticsTick as a card command.
    statisticsTimer->setInterval(5011);
    connect(statisticsTimer, &QTimer::timeout, this,
            [this] { command([this] { onStatisticsTick(); }); });
    // With Timers::Stopped neither the competition's timers nor the statistics timer start, but
    // stopTimers still stops both.
    if (timers == Timers::Start) {
        m_competition.startTimers();
        statisticsTimer->start();
    }
}

void DeskWindow::stopTimers() {
    m_competition.stopTimers();
    statisticsTimer->stop();
}

// Forwards to the global setBackground; the :: reaches past this member of the same name.
void DeskWindow::setBackground(QWidget* widget, const QColor& color) {
    ::setBackground(widget, color);
}

bool DeskWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_keyPreview && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A key press for another window, or for a widget without the focus, passes on; for this
        // one, previewKey's result decides whether it is swallowed.
        if (widget->window() == this && widget->hasFocus())
            return previewKey(widget, static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

void DeskWindow::connectCompetition() {
    // A trail switched from any window shows here too (caption, databaseCaption and its colour).
    connect(&m_competition, &Competition::trailSwitched, this, [this] { showDatabaseCaption(); });
}
