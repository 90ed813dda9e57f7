#include "xserver.h"

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <xcb/xcb.h>

namespace {
const QString xvfbProgram = QStringLiteral("/usr/bin/Xvfb");
const QString twmProgram = QStringLiteral("/usr/bin/twm");

void stopById(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}
// New windows are placed at once and twm never grabs the server: twm's default asks the user to
// place a new window and holds the whole server meanwhile, so a test's next round trip (an
// activation, a sync) would wait forever. Fonts the bare Xvfb has (twm ends on one it cannot
// open).
const QByteArray unattendedTwm =
    "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\nTitleFont \"fixed\"\n"
    "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
} // namespace

bool XServer::start(const QByteArray& twmSettings) {
    for (const QString& program : {xvfbProgram, twmProgram})
        if (!QFileInfo::exists(program)) {
            m_error = program + QStringLiteral(" is not installed (packages xvfb, twm)");
            return false;
        }
    // Xvfb writes the display number it chose to the descriptor -displayfd names: its stdout.
    // -noreset: a server reset when the last client goes (the probe below) would turn twm away.
    endWithTest(m_xvfb);
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb.start(xvfbProgram,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray number;
    const QDeadlineTimer deadline(20000);
    while (!number.endsWith('\n') && m_xvfb.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start: ") +
                  QString::fromLocal8Bit(m_xvfb.readAllStandardError()).trimmed();
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QStringList twmArguments;
    {
        QFile rc(m_dir.filePath(QStringLiteral("twmrc")));
        const QByteArray& settings = twmSettings.isEmpty() ? unattendedTwm : twmSettings;
        if (!m_dir.isValid() || !rc.open(QIODevice::WriteOnly) || rc.write(settings) < 0) {
            m_error = QStringLiteral("cannot write twm's settings");
            stop();
            return false;
        }
        twmArguments << QStringLiteral("-f") << rc.fileName();
    }
    endWithTest(m_twm);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_twm.setProcessEnvironment(env);
    m_twm.setProcessChannelMode(QProcess::MergedChannels);
    m_twm.start(twmProgram, twmArguments);
    while (!windowManagerRuns()) {
        if (m_twm.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = QStringLiteral("twm did not take the screen: ") +
                      QString::fromLocal8Bit(m_twm.readAll()).trimmed();
            stop();
            return false;
        }
        m_twm.waitForFinished(20); // also notices twm's end and takes its output
    }
    return true;
}

// A window manager selects SubstructureRedirect on the root window: read (never select) it.
bool XServer::windowManagerRuns() const {
    xcb_connection_t* c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    bool managed = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr);
        managed =
            attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        free(attributes);
    }
    xcb_disconnect(c);
    return managed;
}

void XServer::stop() {
    stopById(m_twm);
    stopById(m_xvfb);
}
