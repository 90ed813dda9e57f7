#include "exchange/exchange.h"

#include "exchange/locallog.h"
#include "platform/environment.h"
#include "platform/paths.h"

// One line per message in Logs/<computer>.log: UTF-16 LE with its mark, CR LF line ends. A desk
// writes the line into the same kind of file in its program folder, and the share thread moves
// it on to the share: a line is neither lost nor waited for while the share does not answer.
void Exchange::SaveLog(const QString& sMsg) {
    if (DBPath.isEmpty())
        return;
    const QString line = m_env.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QLatin1Char(' ') + sMsg + QStringLiteral("\r\n");
    if (usesOutbox()) {
        LocalLog::append(pendingLogPath(), line);
        deliverNow(kShareWaitMs);
        return;
    }
    LocalLog::append(
        joinPath(dbFile(QStringLiteral("Logs")), thisComputer + QStringLiteral(".log")), line);
}
