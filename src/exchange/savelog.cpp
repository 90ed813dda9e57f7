#include "exchange/exchange.h"

#include "platform/environment.h"
#include "platform/paths.h"

#include <QFile>

// One line per message in Logs/<computer>.log: UTF-16 LE with its mark, CR LF line ends.
// A missing Logs folder loses the line silently.
void Exchange::SaveLog(const QString& sMsg) {
    if (DBPath.isEmpty())
        return;
    const QString logs = dbFile(QStringLiteral("Logs"));
    const QString path = joinPath(logs, sComp + QStringLiteral(".log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = m_env.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QLatin1Char(' ') + sMsg + QStringLiteral("\r\n");
    QByteArray bytes;
    if (file.size() == 0)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    file.write(bytes);
}
