/*
 * Turns the lines of a layout file into card prints. Each line that is not a comment and has a ':'
 * is upper-cased for matching. FONTn lines fill one of ten font slots. Every other line becomes
 * one print: its text comes from a known key prefix, or from the quoted part of TEXT:, and it
 * carries its X, Y and alignment. The current font carries from line to line and changes only when
 * F= names a slot already defined. Postal code and town are split at the last digit of the postal
 * address.
 */
#include "cardlayout/cardlayout.h"

#include "platform/vbtext.h"

#include <array>

namespace {

// Index of the last ASCII digit, or -1 when there is none.
int lastDigit(const QString& text) {
    for (int i = int(text.size()) - 1; i >= 0; --i)
        if (text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            return i;
    return -1;
}

// The value of a parameter: the `width` characters after "<name>=" read as a number (a
// malformed one reads as 0). Nothing when the parameter is not there.
std::optional<long> parameter(const QString& params, const QString& name, int width) {
    // Finds the first "NAME=" anywhere in the string. Example: "NAMN:X=03118,Y=00800,F=2" with X
    // and width 5 reads "03118", which is 3118.
    const int at = int(params.indexOf(name + QLatin1Char('=')));
    if (at < 0)
        return std::nullopt;
    return ValLong(params.mid(at + int(name.size()) + 1, width));
}

void readFontLine(const QString& upper, std::array<std::optional<CardFont>, 10>& fonts) {
    // The slot digit sits right after "FONT": "FONT2:S=012" gives slot 2. A number outside 0..9
    // ignores the line.
    const long n = ValLong(upper.mid(4, 1));
    if (n < 0 || n > 9)
        return;
    std::optional<CardFont>& font = fonts[size_t(n)];
    // A slot first seen starts from the CardFont defaults. A later line for the same slot changes
    // only the values it gives.
    if (!font)
        font = CardFont();
    const int b = int(upper.indexOf(QStringLiteral("B=")));
    if (b >= 0) {
        // A B= flag other than 1 or 0 leaves bold as it was.
        const QString flag = upper.mid(b + 2, 1);
        if (flag == QLatin1String("1"))
            font->bold = true;
        else if (flag == QLatin1String("0"))
            font->bold = false;
    }
    // A size that does not read as a number leaves the size as it was.
    if (const auto size = parameter(upper, QStringLiteral("S"), 3); size && *size > 0)
        font->pointSize = double(*size);
    // N= takes the whole rest of the line, trimmed, so it must come last. "N=ARIAL" gives "ARIAL".
    const int nameAt = int(upper.indexOf(QStringLiteral("N=")));
    if (nameAt >= 0 && !upper.mid(nameAt + 2).trimmed().isEmpty())
        font->name = upper.mid(nameAt + 2).trimmed();
}

} // namespace

QString postNrOf(const QString& postadress) {
    const int d = lastDigit(postadress);
    // "123 45 Byn" has its last digit at index 5, so the postal code is "123 45". With no digit
    // the code is empty, and ortOf, starting at index 0, returns the whole text trimmed.
    return d < 0 ? QString() : postadress.left(d + 1).trimmed();
}

QString ortOf(const QString& postadress) {
    return postadress.mid(lastDigit(postadress) + 1).trimmed();
}

QList<CardItem> layoutCard(const QStringList& lines, const CardContent& card) {
    // Both POSTNR: and POSTADRESS: print the postal code. The first key the line starts with wins;
    // with no match the print's text stays empty.
    const QList<std::pair<QString, QString>> keys{
        {QStringLiteral("STARTNR:"), card.startNr},
        {QStringLiteral("NAMN:"), card.namn},
        {QStringLiteral("ADRESS:"), card.adress},
        {QStringLiteral("POSTNR:"), postNrOf(card.postadress)},
        {QStringLiteral("POSTADRESS:"), postNrOf(card.postadress)},
        {QStringLiteral("ORT:"), ortOf(card.postadress)},
        {QStringLiteral("KLASS:"), card.klass},
        {QStringLiteral("TEL:"), card.tel},
        {QStringLiteral("KLUBB:"), card.klubb},
        {QStringLiteral("STIG:"), card.stig},
    };
    std::array<std::optional<CardFont>, 10> fonts;
    // Until an F= names a defined slot, prints use the CardFont defaults.
    CardFont current;
    QList<CardItem> items;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char(';')) || !line.contains(QLatin1Char(':')))
            continue;
        const QString upper = line.toUpper();
        if (upper.startsWith(QLatin1String("FONT"))) {
            readFontLine(upper, fonts);
            continue;
        }
        QString value;
        QString params = upper;
        if (upper.startsWith(QLatin1String("TEXT:\""))) {
            // The quoted text is printed as written; the parameters follow the closing quote,
            // so an address such as ".../?sida=1" in the text moves nothing.
            const int close = int(line.indexOf(QLatin1Char('"'), 6));
            if (close < 0) {
                value = line.mid(6);
                params.clear();
            } else {
                value = line.mid(6, close - 6);
                params = upper.mid(close + 1);
            }
        } else {
            for (const auto& [key, text] : keys) {
                if (upper.startsWith(key)) {
                    value = text;
                    break;
                }
            }
        }
        // F= naming an undefined slot, or a value outside 0..9, keeps the current font.
        if (const auto f = parameter(params, QStringLiteral("F"), 1);
            f && *f >= 0 && *f <= 9 && fonts[size_t(*f)])
            current = *fonts[size_t(*f)];
        CardItem item;
        item.text = value;
        item.font = current;
        item.x = parameter(params, QStringLiteral("X"), 5);
        // A=1 only counts when the line also gives an X.
        item.centred = item.x && params.contains(QStringLiteral("A=1"));
        item.y = parameter(params, QStringLiteral("Y"), 5);
        items << item;
    }
    return items;
}
