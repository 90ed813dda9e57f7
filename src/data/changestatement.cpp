/*
 * Checks field 1 of a change transaction against the few statement shapes the program writes. An
 * accepted one becomes a table name, an SQLite condition with numbered parameters, and their
 * values. parse matches fixed prefixes exactly, including case and blanks. readNumber and
 * wholeNumber take the numbers out, so nothing from the received text is placed into SQL.
 * parseChangeStatement adds the quoted reason for a refusal.
 */
#include "data/changestatement.h"

namespace {

// A whole number at the start of text: returns the characters used, 0 when there is none.
int readNumber(QStringView text, qint64& value) {
    // Only an optional leading "-" is allowed; "+" and blanks end the number. "-" alone returns 0.
    int i = 0;
    const bool negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const int digitsAt = i;
    qint64 v = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        v = v * 10 + (text[i].unicode() - '0');
        // Reading stops just past 2147483648, so v cannot overflow and "-2147483648" can still be
        // read.
        if (v > 2147483648LL)
            return 0;
        ++i;
    }
    if (i == digitsAt)
        return 0;
    value = negative ? -v : v;
    // "2147483648" is refused here, but "-2147483648" passes. For example, readNumber("-12 AND")
    // sets -12 and returns 3.
    if (value > 2147483647LL)
        return 0;
    return i;
}

bool wholeNumber(QStringView text, qint64& value) {
    const int used = readNumber(text, value);
    // The number must fill the whole view, so "12 " and "12x" are refused.
    return used > 0 && used == text.size();
}

bool parse(const QString& sql, ChangeStatement& out) {
    static const QString viza = QStringLiteral("SELECT * FROM Viza WHERE ");
    static const QString stig = QStringLiteral("SELECT * FROM Stig WHERE ");
    static const QString startNr = QStringLiteral("StartNr=");
    static const QString andStigId = QStringLiteral(" AND StigID=");
    static const QString stigId = QStringLiteral("StigID=");

    ChangeStatement result;
    qint64 a = 0, b = 0;
    if (sql.startsWith(viza)) {
        const QStringView rest = QStringView(sql).mid(viza.size());
        result.table = QStringLiteral("Viza");
        // "1=0" becomes the condition "0", which matches no row.
        if (rest == QLatin1String("1=0")) {
            result.where = QStringLiteral("0");
        } else if (rest.startsWith(QLatin1String("ID="))) {
            if (!wholeNumber(rest.mid(3), a))
                return false;
            result.where = QStringLiteral("ID=?1");
            result.params = {a};
            result.byId = true;
        } else if (rest.startsWith(startNr)) {
            const QStringView afterKey = rest.mid(startNr.size());
            const int used = readNumber(afterKey, a);
            if (used == 0)
                return false;
            // After the start number, the only things allowed are nothing or exactly " AND
            // StigID=" and a whole number.
            const QStringView tail = afterKey.mid(used);
            if (tail.isEmpty()) {
                result.where = QStringLiteral("StartNr=?1");
                result.params = {a};
            } else if (tail.startsWith(andStigId)) {
                const QStringView number = tail.mid(andStigId.size());
                if (!wholeNumber(number, b))
                    return false;
                result.where = QStringLiteral("StartNr=?1 AND StigID=?2");
                result.params = {a, b};
            } else {
                return false;
            }
        } else {
            return false;
        }
    } else if (sql.startsWith(stig)) {
        const QStringView rest = QStringView(sql).mid(stig.size());
        if (!rest.startsWith(stigId))
            return false;
        const QStringView number = rest.mid(stigId.size());
        if (!wholeNumber(number, a))
            return false;
        result.table = QStringLiteral("Stig");
        result.where = QStringLiteral("StigID=?1");
        result.params = {a};
    } else {
        return false;
    }
    // `out` is written only for an accepted statement. On refusal it keeps its old contents.
    out = std::move(result);
    return true;
}

} // namespace

bool parseChangeStatement(const QString& sql, ChangeStatement& out, QString& why) {
    if (parse(sql, out)) {
        why.clear();
        return true;
    }
    // Only the first 200 characters are quoted, so a long statement does not flood the error text.
    why = QStringLiteral("Statement not accepted for a change: '%1'").arg(sql.left(200));
    return false;
}
