/*
 * Writes one line to standard error with a local date-and-time prefix, and flushes at once so each
 * line appears as soon as it is logged.
 */
#include "server/serverlog.h"

#include <QDateTime>
#include <cstdio>

void serverLog(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line +
         QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}
