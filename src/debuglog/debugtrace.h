#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The text of the debug log, newest line first. It lives apart from the debug window so the
// timers can fill it before the window is ever shown.
class DebugTrace {
public:
    static constexpr int maxChars = 10000;

    // Puts "date time" + message + CR LF in front of the text.
    void add(const QString& message, const QDateTime& at);
    // Cuts the text to its first maxChars characters.
    void cut();
    void clear();
    const QString& text() const { return m_text; }

    // Called after every change (the window shows the new text).
    std::function<void()> changed;

private:
    void notify() {
        if (changed)
            changed();
    }
    QString m_text;
};
