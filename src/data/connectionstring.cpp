/*
 * Finds the file path in a connection string by matching the Data Source key, case-insensitively,
 * at the start or after a ';'.
 */
#include "data/connectionstring.h"

#include <QRegularExpression>

QString dataSourceOf(const QString& connectionString) {
    static const QRegularExpression key(QStringLiteral("(^|;)\\s*Data Source\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(connectionString);
    // Without the key, a text with no '=' is taken as a bare path; one holding other keys names no
    // file.
    if (!m.hasMatch())
        return connectionString.contains(QLatin1Char('=')) ? QString() : connectionString.trimmed();
    QString value = connectionString.mid(m.capturedEnd());
    // A quoted value runs to its closing quote; an unclosed quote takes the rest.
    if (value.startsWith(QLatin1Char('"'))) {
        const int close = int(value.indexOf(QLatin1Char('"'), 1));
        return close > 0 ? value.mid(1, close - 1) : value.mid(1);
    }
    // A path may hold ';': the value ends only where another "Key=" follows.
    static const QRegularExpression nextKey(QStringLiteral(";\\s*[A-Za-z][A-Za-z :]*="));
    const QRegularExpressionMatch k = nextKey.match(value);
    // "Data Source=C:\a;b.mdb;Mode=1" keeps "C:\a;b.mdb", because only ";Mode=" looks like a key.
    if (k.hasMatch())
        value.truncate(k.capturedStart());
    return value.trimmed();
}
