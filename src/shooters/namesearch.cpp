/*
 * Builds the name search's SQL and the text of its result lines. query splits the typed text into
 * words and adds one bound LIKE condition per word. line formats a Viza row for the list, and
 * lineStartNr reads the start number back from such a line.
 */
#include "shooters/namesearch.h"

#include "platform/vbtext.h"

namespace NameSearch {

QStringList words(const QString& typed) {
    // The appended blank lets the last indexOf find the end of the last word. After each
    // separator, any further blanks are skipped, so "  ab   cd " gives "ab" and "cd".
    const QString text = typed.trimmed() + QLatin1Char(' ');
    QStringList out;
    int pos = 0;
    int blank = 0;
    while ((blank = text.indexOf(QLatin1Char(' '), pos)) >= 0) {
        out << text.mid(pos, blank - pos);
        pos = blank + 1;
        while (pos < text.size() && text[pos] == QLatin1Char(' '))
            ++pos;
    }
    return out;
}

QString containsPattern(const QString& word) {
    QString p = QStringLiteral("%");
    for (const QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') ||
            c == QLatin1Char('*') || c == QLatin1Char('?'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

Query query(const QString& typed) {
    Query q;
    QStringList conditions;
    for (const QString& w : words(typed)) {
        conditions << QStringLiteral("Namn LIKE ? ESCAPE '\\'");
        q.params << containsPattern(w);
    }
    q.sql = QStringLiteral("SELECT * FROM Viza WHERE ") + conditions.join(QStringLiteral(" AND ")) +
            QStringLiteral(" ORDER BY Namn");
    return q;
}

QString line(const Row& row, const QStringList& classEntries, const QStringList& trailNames,
             long trailCount) {
    const bool numbered = row.startNr.isValid() && !row.startNr.isNull();
    QString s = numbered ? row.startNr.toString() : QStringLiteral("    ");
    s += QStringLiteral(" - ") + row.namn;
    // The class number is one above its list entry: klass 1 shows "(-)", klass 3 shows entry 2,
    // and 0 or a number past the list adds no bracket.
    const long entry = row.klass - 1;
    if (entry >= 0 && entry < classEntries.size())
        s += QStringLiteral(" (") + classEntries.at(int(entry)) + QLatin1Char(')');
    if (!row.adress.isEmpty())
        s += QStringLiteral(", ") + row.adress;
    if (!row.postnummer.isEmpty())
        s += QStringLiteral(", ") + row.postnummer;
    // The trail is added only to numbered rows, and only when there are several trails. A stigID
    // outside trailNames gives an empty name.
    if (trailCount > 1 && numbered)
        s += QStringLiteral(" / ") + trailNames.value(int(row.stigID - 1));
    return s;
}

long lineStartNr(const QString& line) {
    const int at = line.indexOf(QStringLiteral(" - "));
    // A line without " - " is read whole. For an unnumbered line, the four-blank prefix is what
    // gets parsed.
    return ValLong(at < 0 ? line : line.left(at));
}

} // namespace NameSearch
