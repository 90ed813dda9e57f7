/*
 * Keeps the debug log text newest first; every change calls notify so the window follows, and cut
 * changes nothing until the text passes maxChars.
 */
#include "debuglog/debugtrace.h"

void DebugTrace::add(const QString& message, const QDateTime& at) {
    m_text.prepend(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + message +
                   QStringLiteral("\r\n"));
    notify();
}

void DebugTrace::cut() {
    if (m_text.size() > maxChars) {
        m_text.truncate(maxChars);
        notify();
    }
}

void DebugTrace::clear() {
    m_text.clear();
    notify();
}
