#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An X server of a test's own (Xvfb) with a window manager (twm), so that message boxes take
// and give back the activation as on a desk computer. Xvfb picks a free display itself
// (-displayfd); start() returns once twm manages the screen. Both are stopped by their process
// ids in stop() and the destructor, and end with the test if it is aborted.
class XServer {
public:
    XServer() = default;
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False with errorString() when Xvfb or twm is missing or does not come up. twmSettings: the
    // contents of a twmrc, or empty for settings under which no window waits for a person.
    bool start(const QByteArray& twmSettings = {});
    void stop();
    QString display() const { return m_display; } // ":n"
    QString errorString() const { return m_error; }

private:
    bool windowManagerRuns() const;

    QTemporaryDir m_dir;
    QProcess m_xvfb, m_twm;
    QString m_display, m_error;
};
