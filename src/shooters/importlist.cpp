/*
 * Turns the bytes of an exported shooter list into records for the card. decode picks the text
 * encoding, table splits the text into rows of cells, and header maps the heading row's names to
 * 1-based column numbers per Role. record then uses those Columns to build one Record from a row's
 * cells, with classNumber turning a class field into a stored class number. duplicateQuery builds
 * the bound select that finds a shooter who is already stored.
 */
#include "shooters/importlist.h"

#include "platform/codepage.h"
#include "platform/vbtext.h"
#include "shooters/textrules.h"

#include <QStringDecoder>

namespace ImportList {

QString decode(const QByteArray& bytes) {
    // A byte-order mark is checked first and stripped. Without one, a stateless UTF-8 decode is
    // tried, and its error flag decides the fallback. A file with a single byte that is not valid
    // UTF-8 is therefore read wholly as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE is the little-endian mark and FE FF the big-endian one.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

Table table(const QString& text) {
    Table t;
    QStringList row;
    QString cell;
    // line counts physical lines, so that a quote that is never closed can be reported at the line
    // where its row began.
    int line = 1;    // the line the reading is on
    int rowLine = 1; // the line the current row started on
    bool quoted = false;
    bool cellStarted = false; // something of the current cell has been read
    const qsizetype n = text.size();
    auto endRow = [&] {
        row << cell;
        t.rows << row;
        row.clear();
        cell.clear();
        cellStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // The CR LF pair is merged before the quoted branch, so inside a quoted cell it also
        // becomes a single blank.
        if (lineBreak && c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i; // CR LF is one line break
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote and a single quote ends the
                // quoting. Characters after the closing quote, up to the next TAB, are appended as
                // plain text, so "ab"c gives abc.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (lineBreak) {
                cell += QLatin1Char(' ');
                ++line;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (lineBreak) {
            // endRow also pushes the current cell, so an empty line becomes a row holding one
            // empty cell.
            endRow();
            rowLine = ++line;
        } else if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else {
            cell += c; // a quote inside an unquoted cell is an ordinary character
            cellStarted = true;
        }
    }
    // The partial row is dropped, and the rows read so far come back with the line of the open
    // quote.
    if (quoted) {
        t.unclosedQuoteLine = rowLine;
        return t;
    }
    // A last line with no line break still becomes a row. Text ending in a line break adds no
    // further row, because nothing is pending then. A trailing TAB does leave a pending row.
    if (cellStarted || !row.isEmpty() || !cell.isEmpty())
        endRow();
    return t;
}

namespace {

// A field goes into a one-line transaction: no TAB, CR or LF may stay in it.
QString plain(const QString& field) {
    // Control characters become blanks before trimming, so a field holding only a TAB ends up
    // empty and record skips it.
    QString f = field;
    for (QChar& c : f)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return f.trimmed();
}

// The whole upper-cased heading must match, so "Namn " with a trailing blank is not recognised. -1
// means the heading has no role. KLUBB and JAKTKLUBB, KAT and KLASS, and POSTNR, POSTNUMMER and
// POSTADRESS each share one role.
int roleOf(const QString& upper) {
    static const QList<QPair<QString, Role>> names{
        {QStringLiteral("NAMN"), Namn},         {QStringLiteral("EFTERNAMN"), Efternamn},
        {QStringLiteral("KLUBB"), Klubb},       {QStringLiteral("JAKTKLUBB"), Klubb},
        {QStringLiteral("TELEFON"), Telefon},   {QStringLiteral("KAT"), Klass},
        {QStringLiteral("KLASS"), Klass},       {QStringLiteral("ADRESS"), Adress},
        {QStringLiteral("POSTNR"), Postnr},     {QStringLiteral("POSTNUMMER"), Postnr},
        {QStringLiteral("POSTADRESS"), Postnr}, {QStringLiteral("ORT"), Ort},
        {QStringLiteral("STIGID"), StigID}};
    for (const auto& n : names)
        if (n.first == upper)
            return n.second;
    return -1;
}

} // namespace

bool Columns::any() const {
    // Column numbers are 1-based, so only entries above 0 count as found.
    for (const int c : column)
        if (c > 0)
            return true;
    return false;
}

QString Columns::report() const {
    // words follows the order of Role, so index r names role r. The Klubb role is reported as
    // "Jaktklubb" and Postnr as "Postadress".
    static const char* const words[RoleCount] = {"Namn",       "Efternamn", "Jaktklubb",
                                                 "Telefon",    "Klass",     "Adress",
                                                 "Postadress", "Ort",       "StigID"};
    QStringList found;
    for (int r = 0; r < RoleCount; ++r)
        if (column[size_t(r)] > 0)
            found << QString::fromUtf8(words[r]);
    return QStringLiteral("Hittade följande fält i importfil:\n") +
           found.join(QStringLiteral(", "));
}

Columns header(const QStringList& names) {
    Columns c;
    for (int i = 0; i < names.size(); ++i) {
        const int role = roleOf(names.at(i).toUpper());
        // Stored 1-based. A later heading of the same role overwrites the earlier one.
        if (role >= 0)
            c.column[size_t(role)] = i + 1;
    }
    return c;
}

long classNumber(const QString& field) {
    // "7" gives 7, while "12" or "0" gives 1. Since the comparison is on the upper-cased field,
    // "yo" gives 5. A letter code must be the whole field to count.
    long k = ValLong(field);
    // Class 10 is the ninth slot: a list the program exported itself comes back whole.
    if (k < 2 || k > 10)
        k = 1;
    const QString code = field.toUpper();
    if (code == QLatin1String("O") || code == QStringLiteral("Ö"))
        k = 2;
    else if (code == QLatin1String("D"))
        k = 3;
    else if (code == QLatin1String("J"))
        k = 4;
    else if (code == QLatin1String("YO"))
        k = 5;
    else if (code == QLatin1String("AO") || code == QStringLiteral("ÄO") ||
             code == QLatin1String("V"))
        k = 6;
    return k;
}

Record record(const QStringList& fields, const Columns& columns) {
    Record r;
    QString first, surname, postal, town;
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = plain(fields.at(i));
        // An empty cell leaves its role at the Record default, e.g. stigID 1. Column numbers are
        // 1-based, hence c = i + 1.
        if (f.isEmpty())
            continue;
        const int c = i + 1;
        auto is = [&](Role role) { return columns.column[size_t(role)] == c; };
        if (is(Namn)) {
            first = capitalizeWords(f);
            r.hasName = true;
        }
        if (is(Efternamn)) {
            surname = capitalizeWords(f);
            r.hasName = true;
        }
        if (is(Telefon))
            r.telefon = f;
        if (is(Klubb))
            r.klubb = capitalizeWords(f);
        if (is(Adress))
            r.adress = capitalizeWords(f);
        if (is(Postnr))
            postal = f;
        if (is(Ort))
            town = capitalizeWords(f);
        if (is(StigID))
            r.stigID = ValLong(f);
        if (is(Klass))
            r.classPos = int(classNumber(f) - 1);
    }
    // Both joins are trimmed, so a surname alone gives just the surname. Postal code "123 45" and
    // town "lund" give "123 45 Lund".
    r.namn = (first + QLatin1Char(' ') + surname).trimmed();
    r.postadress = (postal + QLatin1Char(' ') + town).trimmed();
    return r;
}

DuplicateQuery duplicateQuery(const QString& namn, const QString& adress, const QString& postadress,
                              long klass) {
    DuplicateQuery q{QStringLiteral("SELECT Namn FROM Viza WHERE Namn=?"), {namn.trimmed()}};
    // The address conditions are added only for non-empty texts. The test comes before trimming,
    // so a text of blanks adds a condition against an empty string. The postal address is compared
    // with the Postnummer column, and the class is always compared.
    if (!adress.isEmpty()) {
        q.sql += QStringLiteral(" AND Adress=?");
        q.params << adress.trimmed();
    }
    if (!postadress.isEmpty()) {
        q.sql += QStringLiteral(" AND Postnummer=?");
        q.params << postadress.trimmed();
    }
    q.sql += QStringLiteral(" AND Klass=?");
    q.params << qlonglong(klass);
    return q;
}

} // namespace ImportList
