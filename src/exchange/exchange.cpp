#include "exchange/exchange.h"

#include "data/clsdb.h"
#include "exchange/exchangeview.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/settingsstore.h"

Exchange::Exchange(Environment& env, Prompts& prompts, ExchangeView& view)
    : m_env(env), m_prompts(prompts), m_view(view) {
    sComp = env.computerName();
}

Exchange::~Exchange() = default;

QString Exchange::dbDir() const {
    return localPath(DBPath, m_env.settings().GetSetting(QStringLiteral("DB"),
                                                         QStringLiteral("ShareRoot")));
}

QString Exchange::dbFile(const QString& name) const { return joinPath(dbDir(), name); }

clsDB Exchange::db() const { return clsDB(cnstConn, &m_prompts); }
