/*
 * Normalises the text of the card's identity fields. normaliseCardField first strips line breaks
 * with removeLineBreaks, then applies capitalizeWords, upper case or nothing, depending on the
 * field.
 */
#include "shooters/textrules.h"

QString capitalizeWords(const QString& sText) {
    if (sText.isEmpty())
        return QString();
    const QString trimmed = sText.trimmed();
    QString result;
    result.reserve(trimmed.size());
    bool capitalNext = true;
    // Every character is lowered, and the one after a blank, hyphen or period is raised, so "nORRA
    // vägen" gives "Norra Vägen".
    for (QChar c : trimmed) {
        c = c.toLower();
        if (capitalNext) {
            c = c.toUpper();
            capitalNext = false;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            capitalNext = true;
        result += c;
    }
    // The test is made on the built result, so any capitals from the step above are lowered again.
    if (result.contains(QLatin1Char('@')))
        result = result.toLower();
    return result;
}

QString removeLineBreaks(const QString& sText) {
    QString out = sText;
    // "\r\n" is removed as a pair first. Nothing is put in its place, so "a\r\nb" becomes "ab".
    out.remove(QStringLiteral("\r\n"));
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

QString normaliseCardField(CardField field, const QString& sText) {
    const QString text = removeLineBreaks(sText);
    switch (field) {
    case CardField::Namn:
    case CardField::Adress:
    case CardField::Postnummer:
        return capitalizeWords(text);
    case CardField::Jaktklubb:
        return text.toUpper();
    case CardField::Telefon:
        break;
    }
    return text;
}
