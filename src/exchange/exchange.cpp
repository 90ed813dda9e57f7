#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/exchangeview.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/settingsstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>

Exchange::Exchange(Environment& env, Prompts& prompts, ExchangeView& view)
    : m_share(std::make_unique<ShareIo>()),
      m_outbox(std::make_unique<Outbox>(joinPath(env.programDir(), QStringLiteral("Outbox")))),
      m_env(env), m_prompts(prompts), m_view(view) {
    thisComputer = shareName(env.computerName());
    // A group cut off by the end of an earlier run was never committed: it is not sent.
    m_outbox->discardUnfinishedGroups();
}

Exchange::~Exchange() = default;

QString Exchange::dbDir() const {
    return localPath(
        DBPath, m_env.settings().GetSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot")));
}

QString Exchange::dbFile(const QString& name) const {
    return joinPath(dbDir(), name);
}

CompetitionDatabase Exchange::db() const {
    return CompetitionDatabase(cnstConn, &m_prompts);
}

QString Exchange::TempFile(const QString& sExt) {
    const QString prefix = joinPath(dbFile(QStringLiteral("RW")), thisComputer + QLatin1Char('.'));
    // A desk's files are made in its outbox: a name is free when the outbox does not hold it
    // and this run has not given it out before (a file already delivered may still lie in RW
    // under it). The share is not asked, so a hanging share cannot hold the save up.
    const bool desk = usesOutbox();
    auto taken = [&](const QString& path) {
        const QString file = QFileInfo(path).fileName();
        if (m_issued.contains(file))
            return true;
        return desk ? m_outbox->contains(file) : QFile::exists(path);
    };
    QString name;
    const double deadline = std::round(m_env.secondsSinceMidnight() + 5);
    // The clock may stand still (or be a test's fixed clock): never spin past 5 real seconds.
    QElapsedTimer spent;
    spent.start();
    while ((name.isEmpty() || taken(name)) && m_env.secondsSinceMidnight() < deadline &&
           spent.elapsed() < 5000) {
        long long n = std::llround(m_env.secondsSinceMidnight() * 10000000.0);
        // The clock moves in whole milliseconds (10,000 units): a second name within one tick
        // takes the next unit rather than waiting for the tick, so an import or a rebuild is
        // not held to one file per millisecond. The names still grow in the order they are
        // made, and a unit steps past the clock only within its own tick.
        if (m_lastDropNumber >= n && m_lastDropNumber - n < kTickUnits)
            n = m_lastDropNumber + 1;
        name = prefix + QString::number(n) + sExt;
        m_lastDropNumber = n;
    }
    if (name.isEmpty() || taken(name)) {
        SaveLog(QStringLiteral("Kunde inte skapa en unik temporär fil! ") + sExt +
                QStringLiteral(" [TempFile]"));
        return QString();
    }
    m_issued.insert(QFileInfo(name).fileName());
    return name;
}
