/*
 * Builds the desk window: its controls, the debug window, the statistics timer and the key
 * preview. The public constructors delegate to a private one that binds m_competition to a shared
 * competition or to one the window owns. The private constructor then registers the window as the
 * competition's desk display and builds the parts in order. The destructor undoes the
 * registration, the event filter and the tick runner so the competition can outlive the window.
 */
#include "desk/jaktmain.h"

#include "competition/competition.h"
#include "diag/frmdebug.h"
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

// Sets the object name and returns the same pointer, so a control can be made, named and stored in
// one expression.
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

JaktMain::JaktMain(Competition& competition, Timers timers, QWidget* parent)
    : JaktMain(&competition, nullptr, timers, parent) {}

// The competition made here is handed to the private constructor as its own, and that constructor
// gives it the window as parent.
JaktMain::JaktMain(Environment& env, Prompts& prompts, Timers timers, QWidget* parent)
    : JaktMain(nullptr, new Competition(env, prompts), timers, parent) {}

JaktMain::JaktMain(Competition* shared, Competition* own, Timers timers, QWidget* parent)
    : QMainWindow(parent), m_competition(shared ? *shared : *own), m_env(m_competition.env()),
      m_prompts(m_competition.prompts()), m_info(m_competition.trailSettings()),
      m_exchange(&m_competition.exchange()) {
    setObjectName(QStringLiteral("JaktMain"));
    setWindowTitle(QStringLiteral("Vovize Vodorave"));
    // Its own competition goes with the window (a child: the timers are found by name).
    if (own)
        own->setParent(this);
    m_competition.setDisplay(this, Competition::DisplayRole::Desk);
    connectCompetition();
    createControls();
    createMenus();
    // The debug window exists, hidden, from the start: the timers write to it before anyone
    // looks at it.
    m_debug = new frmDebug(
        m_trace, [this] { return debugStatus(); }, this);
    createTimers(timers);
    // The first state that checkWindowState compares against.
    m_prevState = windowState();
    // An application-wide filter lets eventFilter see key presses aimed at child controls before
    // they get them.
    qApp->installEventFilter(this);
    connectCardEvents();
}

JaktMain::~JaktMain() {
    qApp->removeEventFilter(this);
    stopTimers();
    // The exchange goes on without this window (or goes with it, when it is the window's own).
    if (m_competition.display() == this)
        m_competition.setDisplay(nullptr);
    // The tick runner captures this, so it is replaced with an empty one before the window goes.
    m_competition.setTickRunner({});
    disconnect(&m_competition, nullptr, this, nullptr);
}

void JaktMain::createControls() {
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
    // For example, a screen with 800×600 available gives 800×600; the result is never below the
    // 640×480 minimum.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size.expandedTo(minimumSize()));

    lblM1 = label(QStringLiteral("lblM1"), QStringLiteral("Startnr"), m_form);
    QFont startNrFont = lblM1->font(); // the layout leaves this label's font alone
    startNrFont.setPointSize(14);
    startNrFont.setBold(true);
    lblM1->setFont(startNrFont);
    lblM2 = label(QStringLiteral("lblM2"), QStringLiteral("Klass"), m_form);
    lblM3 = label(QStringLiteral("lblM3"), QStringLiteral("Namn"), m_form);
    lblM4 = label(QStringLiteral("lblM4"), QStringLiteral("Adress"), m_form);
    lblM5 = label(QStringLiteral("lblM5"), QStringLiteral("Postadress"), m_form);
    lblM6 = label(QStringLiteral("lblM6"), QStringLiteral("Telefon"), m_form);
    lblM7 = label(QStringLiteral("lblM7"), QStringLiteral("Jaktklubb"), m_form);
    lblM8 = label(QStringLiteral("lblM8"), QStringLiteral("Tid in / ut"), m_form);

    startNumberEdit = textBox(QStringLiteral("startNumberEdit"), m_form);
    startNumberEdit->setAlignment(Qt::AlignCenter);
    classCombo = named(new QComboBox(m_form), QStringLiteral("classCombo"));
    classCombo->addItem(QStringLiteral("-"));
    nameEdit = textBox(QStringLiteral("nameEdit"), m_form);
    addressEdit = textBox(QStringLiteral("addressEdit"), m_form);
    postalAddressEdit = textBox(QStringLiteral("postalAddressEdit"), m_form);
    phoneEdit = textBox(QStringLiteral("phoneEdit"), m_form);
    clubEdit = textBox(QStringLiteral("clubEdit"), m_form);
    lblTid = label(QStringLiteral("lblTid"), QStringLiteral("-"), m_form);
    cmdTimeIn = named(new QPushButton(QStringLiteral("&Skytt anmälan"), m_form),
                      QStringLiteral("cmdTimeIn"));
    cmdTimeIn->hide();
    connect(cmdTimeIn, &QPushButton::clicked, this, [this] { command([this] { onCheckIn(); }); });

    fraPoint = named(new QGroupBox(QStringLiteral("Poäng"), m_form), QStringLiteral("fraPoint"));
    static const char* const stationCaptions[12] = {
        "Station 1", "Station 2", "Station 3", "Station 4",  "Station 5", "Station 6",
        "Station 7", "Station 8", "Station 9", "Station 10", "Skilje",    "Totalt"};
    // Twelve captions: stations 1 to 10, then the tie-break and the total.
    for (int i = 0; i < 12; ++i) {
        auto* l = label(QStringLiteral("lblS(%1)").arg(i), QString::fromLatin1(stationCaptions[i]),
                        fraPoint);
        l->move(8, 0);
        lblS.push_back(l);
    }
    // 41 point fields, indices 0 to 40. Fields 21 to 40 start hidden, which matches the hagelstig
    // layout of setStations.
    for (int i = 0; i <= 40; ++i) {
        auto* field = textBox(QStringLiteral("Sum(%1)").arg(i), fraPoint);
        field->setAlignment(Qt::AlignCenter);
        pointEdits.push_back(field);
    }
    for (int i = 21; i <= 40; ++i)
        pointEdits[size_t(i)]->hide();
    totalEdit = textBox(QStringLiteral("totalEdit"), fraPoint);
    totalEdit->setAlignment(Qt::AlignCenter);

    fraStat = named(new QGroupBox(QStringLiteral("Statistik"), m_form), QStringLiteral("fraStat"));
    lblA1 = label(QStringLiteral("lblA1"), QStringLiteral("Antal startande"), fraStat);
    lblA2 = label(QStringLiteral("lblA2"), QStringLiteral("Antal i mål"), fraStat);
    lblA3 = label(QStringLiteral("lblA3"), QStringLiteral("Antal kvar"), fraStat);
    for (QLabel* a : {lblA1, lblA2, lblA3})
        a->move(8, 0);
    Stat1 = textBox(QStringLiteral("Stat1"), fraStat);
    Stat2 = textBox(QStringLiteral("Stat2"), fraStat);
    Stat3 = textBox(QStringLiteral("Stat3"), fraStat);
    // The statistics are for display only; with no focus, the Tab key passes them by.
    for (QLineEdit* s : {Stat1, Stat2, Stat3}) {
        s->setReadOnly(true);
        s->setFocusPolicy(Qt::NoFocus);
        s->setAlignment(Qt::AlignCenter);
    }

    DBN = label(QStringLiteral("DBN"), QString(), m_form);
    DBN->setAlignment(Qt::AlignCenter);
    DBN->setAutoFillBackground(true);
    DBN->setFrameShape(QFrame::Panel);
    DBN->setFrameShadow(QFrame::Sunken);
    DBN->move(16, 0);
    lblStatus = label(QStringLiteral("lblStatus"), QString(), m_form);
    lblStatus->move(16, 0);
    picUpdate = label(QStringLiteral("picUpdate"), QString(), m_form);
    picUpdate->setAutoFillBackground(true);
    picUpdate->setFrameShape(QFrame::Panel);
    picUpdate->setFrameShadow(QFrame::Sunken);
    setBackground(picUpdate, QApplication::palette().color(QPalette::Button));
    // A 1×1 frame that can take focus, so the program can move focus off the card's fields without
    // leaving the window.
    focusParking = named(new QFrame(m_form), QStringLiteral("focusParking"));
    focusParking->setFocusPolicy(Qt::StrongFocus);
    focusParking->setGeometry(0, 0, 1, 1);

    for (QLabel* m : {lblM1, lblM2, lblM3, lblM4, lblM5, lblM6, lblM7, lblM8})
        m->move(16, 0);
}

void JaktMain::createTimers(Timers timers) {
    // The exchange's ticks are the competition's; they run as the card's own commands here.
    TimerStartNr = m_competition.startNrTimer();
    TimerWriteDB = m_competition.applyTimer();
    // Routes the competition's timer ticks through command, so focus moves they make run their
    // handlers the same way a menu command's do.
    m_competition.setTickRunner([this](const std::function<void()>& tick) { command(tick); });
    TimerStatistik = named(new QTimer(this), QStringLiteral("TimerStatistik"));
    TimerStatistik->setInterval(5011);
    connect(TimerStatistik, &QTimer::timeout, this,
            [this] { command([this] { onStatisticsTick(); }); });
    // With Timers::Stopped, nothing is started; the handlers only run when called directly.
    if (timers == Timers::Start) {
        m_competition.startTimers();
        TimerStatistik->start();
    }
}

void JaktMain::stopTimers() {
    m_competition.stopTimers();
    TimerStatistik->stop();
}

void JaktMain::setBackground(QWidget* widget, const QColor& color) {
    ::setBackground(widget, color);
}

bool JaktMain::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses for a focused widget inside this window are previewed, and only while
    // KeyPreview is on. previewKey returning true swallows the key; everything else passes
    // through.
    if (KeyPreview && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && widget->hasFocus())
            return previewKey(widget, static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

void JaktMain::connectCompetition() {
    // A trail switched from any window shows here too (caption, DBN and its colour).
    connect(&m_competition, &Competition::trailSwitched, this, [this] { ShowDBN(); });
}
