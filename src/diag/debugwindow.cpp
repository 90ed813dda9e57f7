/*
 * Builds the debug window: three frames of read-only fields, a fixed-font log pane, and Refresh
 * and Close buttons. onRefresh fills the fields from a DebugStatus snapshot taken from the status
 * callback. The log mirrors the DebugTrace text through the trace's changed hook. The constructor
 * installs the hook and the destructor removes it. showTrace copies the text only when it differs
 * from what is already shown.
 */
#include "diag/debugwindow.h"

#include "debuglog/debugtrace.h"
#include "platform/widgets/colors.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read-only field carrying the object name given, so it can be found by that name.
QLineEdit* display(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

QGroupBox* frame(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

DebugWindow::DebugWindow(DebugTrace& trace, std::function<DebugStatus()> status, QWidget* parent)
    : QWidget(parent, Qt::Window), m_trace(trace), m_status(std::move(status)) {
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Vovize Debug"));

    frameInfo = frame("frameInfo", QString(), this);
    txtRuntime = display("txtRuntime", frameInfo);
    txtDBPath = display("txtDBPath", frameInfo);
    txtAppPath = display("txtAppPath", frameInfo);
    txtComp = display("txtComp", frameInfo);
    txtLostConn = display("txtLostConn", frameInfo);
    txtTimerStartnr = display("txtTimerStartnr", frameInfo);
    // This is the only field that onRefresh recolours through its palette.
    txtLostConn->setAutoFillBackground(true);
    auto* info = new QFormLayout(frameInfo);
    info->addRow(QStringLiteral("Körtid (s)"), txtRuntime);
    info->addRow(QStringLiteral("Databas"), txtDBPath);
    info->addRow(QStringLiteral("Program"), txtAppPath);
    info->addRow(QStringLiteral("Dator"), txtComp);
    info->addRow(QStringLiteral("Tappad kontakt"), txtLostConn);
    info->addRow(QStringLiteral("TimerStartNr (ms)"), txtTimerStartnr);

    frameTimerStatistik = frame("frameTimerStatistik", QString(), this);
    txtTimerStatistik = display("txtTimerStatistik", frameTimerStatistik);
    auto* stat = new QFormLayout(frameTimerStatistik);
    stat->addRow(QStringLiteral("TimerStatistik (ms)"), txtTimerStatistik);

    frameTimerWriteDB = frame("frameTimerWriteDB", QString(), this);
    txtTimerWriteDB = display("txtTimerWriteDB", frameTimerWriteDB);
    auto* write = new QFormLayout(frameTimerWriteDB);
    write->addRow(QStringLiteral("TimerWriteDB (ms)"), txtTimerWriteDB);

    logFrame = frame("logFrame", QStringLiteral("Debug Log"), this);
    txtTest = new QPlainTextEdit(logFrame);
    txtTest->setObjectName(QStringLiteral("txtTest"));
    txtTest->setReadOnly(true);
    txtTest->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtTest->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* log = new QVBoxLayout(logFrame);
    log->addWidget(txtTest);

    refreshButton = new QPushButton(QStringLiteral("&Uppdatera"), this);
    refreshButton->setObjectName(QStringLiteral("cmdRefresh"));
    closeButton = new QPushButton(QStringLiteral("&Stäng"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    connect(refreshButton, &QPushButton::clicked, this, [this] { onRefresh(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });

    auto* left = new QVBoxLayout;
    left->addWidget(frameInfo);
    left->addWidget(frameTimerStatistik);
    left->addWidget(frameTimerWriteDB);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addWidget(closeButton);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(logFrame, 1);
    resize(1000, 460);

    // opening: the log starts empty; from then on it follows the trace buffer.
    m_trace.changed = [this] {
        // While hidden, the log is not updated. showEvent catches it up when the window is next
        // shown.
        if (isVisible())
            showTrace();
    };
}

DebugWindow::~DebugWindow() {
    // Clears the hook so the trace can no longer call into this destroyed window.
    m_trace.changed = nullptr;
}

void DebugWindow::onRefresh() {
    // With no status callback the fields keep their texts. Pending events are still processed.
    if (m_status) {
        const DebugStatus s = m_status();
        txtDBPath->setText(s.dbPath);
        txtAppPath->setText(s.appPath);
        txtComp->setText(s.comp);
        txtLostConn->setText(s.lostConn ? QStringLiteral("True") : QStringLiteral("False"));
        QPalette pal = txtLostConn->palette();
        // Lost contact and kept contact get different background colours from bgrColor.
        pal.setColor(QPalette::Base, bgrColor(s.lostConn ? 0xC0C0FF : 0xC0FFC0));
        txtLostConn->setPalette(pal);
        txtTimerStartnr->setText(QString::number(s.startNrMs));
        txtTimerStatistik->setText(QString::number(s.statistikMs));
        txtTimerWriteDB->setText(QString::number(s.writeDbMs));
    }
    // Processes pending events, so the new texts are painted before onRefresh returns.
    QCoreApplication::processEvents();
}

void DebugWindow::onClose() {
    // Only hides the window: it and its trace hook stay alive, so showing it again works.
    hide();
}

void DebugWindow::showEvent(QShowEvent* event) {
    // Fills the log before the base handler, so the window appears already up to date.
    showTrace();
    QWidget::showEvent(event);
}

void DebugWindow::showTrace() {
    // m_shown holds the raw trace text. An unchanged trace leaves txtTest alone instead of
    // resetting its whole content.
    if (m_shown == m_trace.text())
        return;
    m_shown = m_trace.text();
    QString lines = m_shown;
    // Converts CRLF line ends to plain newlines for the text pane, while m_shown keeps the raw
    // form used in the comparison above.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtTest->setPlainText(lines);
}
