/*
 * Rewrites SQL in one left-to-right pass, copying quoted and bracketed runs untouched and
 * examining each word from its first character. DELETE *, DISTINCTROW and SELECT [DISTINCT|ALL]
 * TOP n are rewritten. A TOP's count waits on a stack tagged with the current parenthesis depth
 * and is appended as LIMIT when that depth closes, at a semicolon, or at the end of the text.
 */
#include "data/sqldialect.h"

#include <vector>

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Copies a quoted or bracketed run starting at i (the opening character) and returns the index
// after it.
int skipQuoted(const QString& s, int i) {
    const QChar open = s[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            // Only quotes treat a doubled closer as an escaped one, so 'it''s' is one run; a
            // bracket ends at the first ]. An unclosed run extends to the end of the text.
            if (close != QLatin1Char(']') && i + 1 < s.size() && s[i + 1] == close) {
                i += 2; // doubled quote inside the text
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

int skipBlanks(const QString& s, int i) {
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

// The word starting at i, or empty.
QString wordAt(const QString& s, int i) {
    int j = i;
    while (j < s.size() && isWordChar(s[j]))
        ++j;
    return s.mid(i, j - i);
}

} // namespace

QString translateSql(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    // A LIMIT waiting for the end of the SELECT it belongs to, by parenthesis depth.
    struct PendingLimit {
        int depth;
        QString count;
    };
    std::vector<PendingLimit> pending;
    int depth = 0;
    // Appends each waiting LIMIT of this depth after trimming trailing blanks, so "SELECT TOP 5 Nr
    // FROM Plac ORDER BY Nr " ends "... ORDER BY Nr LIMIT 5".
    auto flushLimits = [&](int atDepth) {
        while (!pending.empty() && pending.back().depth == atDepth) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            out += QStringLiteral(" LIMIT ") + pending.back().count;
            pending.pop_back();
        }
    };

    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const int end = skipQuoted(sql, i);
            out += sql.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A SELECT inside parentheses gets its LIMIT before the closing one: "IN (SELECT TOP 1
            // Nr FROM T)" becomes "IN (SELECT Nr FROM T LIMIT 1)".
            flushLimits(depth);
            --depth;
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(';')) {
            flushLimits(depth);
            out += c;
            ++i;
            continue;
        }
        if (!isWordChar(c) || (i > 0 && isWordChar(sql[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        const QString word = wordAt(sql, i);
        const QString upper = word.toUpper();
        int next = i + int(word.size());
        if (upper == QLatin1String("DELETE")) {
            const int star = skipBlanks(sql, next);
            // "DELETE * FROM T" becomes "DELETE FROM T": the blanks before the star are dropped
            // with it.
            if (star < n && sql[star] == QLatin1Char('*')) {
                out += word;
                i = star + 1; // the blank before FROM stays
                continue;
            }
        } else if (upper == QLatin1String("DISTINCTROW")) {
            out += QStringLiteral("DISTINCT");
            i = next;
            continue;
        } else if (upper == QLatin1String("SELECT")) {
            out += word;
            // Optional DISTINCT/ALL, then TOP n.
            int k = skipBlanks(sql, next);
            QString w = wordAt(sql, k).toUpper();
            if (w == QLatin1String("DISTINCT") || w == QLatin1String("DISTINCTROW") ||
                w == QLatin1String("ALL")) {
                out += sql.mid(next, k - next);
                out +=
                    w == QLatin1String("ALL") ? QStringLiteral("ALL") : QStringLiteral("DISTINCT");
                next = k + int(w.size());
                k = skipBlanks(sql, next);
                w = wordAt(sql, k).toUpper();
            }
            if (w == QLatin1String("TOP")) {
                // TOP is removed only when a whole integer follows it. Otherwise copying resumes
                // right after SELECT (or its DISTINCT/ALL), so TOP stays in the text.
                const int numberAt = skipBlanks(sql, k + 3);
                const QString count = wordAt(sql, numberAt);
                bool ok = false;
                count.toLongLong(&ok);
                if (ok) {
                    pending.push_back({depth, count});
                    i = numberAt + int(count.size());
                    continue;
                }
            }
            i = next;
            continue;
        }
        out += word;
        i = next;
    }
    // Limits still waiting at the final depth are appended at the end of the text.
    flushLimits(depth);
    return out;
}
