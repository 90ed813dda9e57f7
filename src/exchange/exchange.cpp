#include "exchange/exchange.h"

#include "data/clsdb.h"
#include "exchange/exchangeview.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/settingsstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <cmath>

Exchange::Exchange(Environment& env, Prompts& prompts, ExchangeView& view)
    : m_env(env), m_prompts(prompts), m_view(view) {
    sComp = env.computerName();
}

Exchange::~Exchange() = default;

QString Exchange::dbDir() const {
    return localPath(
        DBPath, m_env.settings().GetSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot")));
}

QString Exchange::dbFile(const QString& name) const {
    return joinPath(dbDir(), name);
}

clsDB Exchange::db() const {
    return clsDB(cnstConn, &m_prompts);
}

QString Exchange::TempFile(const QString& sExt) {
    const QString prefix = joinPath(dbFile(QStringLiteral("RW")), sComp + QLatin1Char('.'));
    QString name;
    const double deadline = std::round(m_env.secondsSinceMidnight() + 5);
    // The clock may stand still (or be a test's fixed clock): never spin past 5 real seconds.
    QElapsedTimer spent;
    spent.start();
    while ((name.isEmpty() || QFile::exists(name)) && m_env.secondsSinceMidnight() < deadline &&
           spent.elapsed() < 5000) {
        const long long n = std::llround(m_env.secondsSinceMidnight() * 10000000.0);
        name = prefix + QString::number(n) + sExt;
    }
    if (name.isEmpty() || QFile::exists(name)) {
        SaveLog(QStringLiteral("Kunde inte skapa en unik temporär fil! ") + sExt +
                QStringLiteral(" [TempFile]"));
        return QString();
    }
    return name;
}
