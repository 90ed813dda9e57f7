/*
 * Decodes an import file's bytes to text, splits it into lines, and reads TAB-separated lines as
 * shooter records under the headings of the first line. The flow runs from header, which turns
 * heading names into 1-based column numbers in a Columns, to record, which uses those numbers to
 * place each field of a later line. Every field is flattened to one line on the way in.
 * duplicateQuery builds the parameterised lookup that tells whether such a shooter is already
 * stored.
 */
#include "admin/importlist.h"

#include "desk/textrules.h"
#include "platform/codepage.h"
#include "platform/vbtext.h"

#include <QStringDecoder>

namespace ImportList {

QString decode(const QByteArray& bytes) {
    // The UTF-8 and UTF-16 byte order marks choose the decoder and are cut off. Text without a
    // mark is tried as strict UTF-8, and any decoding error sends the whole file to Windows-1252
    // instead.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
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

QStringList lines(const QString& text) {
    QString t = text;
    // CRLF must become LF before lone CRs are turned into LF. Otherwise "\r\n" would give two
    // breaks and an empty line between them.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out = t.split(QLatin1Char('\n'));
    // Only one trailing empty entry is dropped, the one left by a final line break: "a\nb\n" gives
    // ["a","b"], but "a\n\n" gives ["a",""].
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

namespace {

// A field goes into a one-line transaction: no TAB, CR or LF may stay in it.
QString plain(const QString& field) {
    QString f = field;
    for (QChar& c : f)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    // Trimming after the replacement also removes spaces that stood in for leading or trailing
    // breaks.
    return f.trimmed();
}

int roleOf(const QString& upper) {
    static const QList<QPair<QString, Role>> names{
        {QStringLiteral("NAMN"), Namn},         {QStringLiteral("EFTERNAMN"), Efternamn},
        {QStringLiteral("KLUBB"), Klubb},       {QStringLiteral("JAKTKLUBB"), Klubb},
        {QStringLiteral("TELEFON"), Telefon},   {QStringLiteral("KAT"), Klass},
        {QStringLiteral("KLASS"), Klass},       {QStringLiteral("ADRESS"), Adress},
        {QStringLiteral("POSTNR"), Postnr},     {QStringLiteral("POSTNUMMER"), Postnr},
        {QStringLiteral("POSTADRESS"), Postnr}, {QStringLiteral("ORT"), Ort},
        {QStringLiteral("STIGID"), StigID}};
    // The match is case-sensitive against upper-case names, so callers pass the heading already
    // upper-cased. Several headings share a role, and -1 means the heading is not known.
    for (const auto& n : names)
        if (n.first == upper)
            return n.second;
    return -1;
}

} // namespace

bool Columns::any() const {
    // Column numbers are 1-based, so 0 marks a role with no column.
    for (const int c : column)
        if (c > 0)
            return true;
    return false;
}

QString Columns::report() const {
    // The array is indexed by role value, so its order must follow the Role enumeration.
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

Columns header(const QString& line) {
    Columns c;
    const QStringList names = line.split(QLatin1Char('\t'));
    for (int i = 0; i < names.size(); ++i) {
        const int role = roleOf(names.at(i).toUpper());
        if (role >= 0)
            c.column[size_t(role)] = i + 1;
    }
    return c;
}

long classNumber(const QString& field) {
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

Record record(const QString& line, const Columns& columns) {
    Record r;
    QString first, surname, postal, town;
    const QStringList fields = line.split(QLatin1Char('\t'));
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = plain(fields.at(i));
        // Empty fields are skipped, so hasName is set only when Namn or Efternamn holds text.
        if (f.isEmpty())
            continue;
        // Fields are numbered from 1 to match the numbers header stored.
        const int c = i + 1;
        auto is = [&](Role role) { return columns.column[size_t(role)] == c; };
        if (is(Namn)) {
            first = fncLUCase(f);
            r.hasName = true;
        }
        if (is(Efternamn)) {
            surname = fncLUCase(f);
            r.hasName = true;
        }
        if (is(Telefon))
            r.telefon = f;
        if (is(Klubb))
            r.klubb = fncLUCase(f);
        if (is(Adress))
            r.adress = fncLUCase(f);
        if (is(Postnr))
            postal = f;
        if (is(Ort))
            town = fncLUCase(f);
        if (is(StigID))
            r.stigID = ValLong(f);
        if (is(Klass))
            r.classPos = int(classNumber(f) - 1);
    }
    // Trimming drops the joining space when one part is missing: a surname alone gives just the
    // surname.
    r.namn = (first + QLatin1Char(' ') + surname).trimmed();
    r.postadress = (postal + QLatin1Char(' ') + town).trimmed();
    return r;
}

DuplicateQuery duplicateQuery(const QString& namn, const QString& adress, const QString& postadress,
                              long klass) {
    DuplicateQuery q{QStringLiteral("SELECT Namn FROM Viza WHERE Namn=?"), {namn.trimmed()}};
    // The address and postal conditions are added only when non-empty, so an empty value matches
    // any stored address. The emptiness test uses the untrimmed value.
    if (!adress.isEmpty()) {
        q.sql += QStringLiteral(" AND Adress=?");
        q.params << adress.trimmed();
    }
    if (!postadress.isEmpty()) {
        q.sql += QStringLiteral(" AND Postnummer=?");
        q.params << postadress.trimmed();
    }
    // For example, an empty address, a postal text and class 3 give "...WHERE Namn=? AND
    // Postnummer=? AND Klass=?" with three parameters in that order.
    q.sql += QStringLiteral(" AND Klass=?");
    q.params << qlonglong(klass);
    return q;
}

} // namespace ImportList
