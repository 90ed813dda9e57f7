#include "cardlayout/startkortfile.h"

#include "platform/filereplace.h"

#include "platform/codepage.h"
#include "platform/paths.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace StartkortFile {

QString fileName() {
    return QStringLiteral("Startkort.INI");
}

QString pathIn(const QString& folder) {
    return joinPath(folder, fileName());
}

QStringList defaultLines(const QString& www) {
    // A line break in the address would split the free-text line in two, and a double quote
    // would end the text early, leaving the rest to be read as the line's position and font
    // (the layout format has no escape): an apostrophe stands in for it.
    QString address = www;
    address.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('"'), QLatin1Char('\''));
    QString text = QStringLiteral("Text:\"Se resultaten på ") + address +
                   QStringLiteral("\",x=1000,y=07600,f=2,a=0");
    if (www.isEmpty())
        text.prepend(QLatin1Char(';'));
    return {QStringLiteral(";*** Autogenererad STARTKORT.INI fil - Se manual för info"),
            QStringLiteral("Font1:s=024,b=1,n=Arial"),
            QStringLiteral("Font2:s=012,b=1,n=Arial"),
            QStringLiteral("Font3:s=010,b=0,n=Arial"),
            QStringLiteral("StartNr:x=01000,y=00100,f=1,a=1"),
            QStringLiteral("StartNr:x=00450,y=03200,f=2,a=1"),
            QStringLiteral("StartNr:x=00450,y=06300,f=2,a=1"),
            QStringLiteral("Namn:x=03118,y=00800,f=2"),
            QStringLiteral("Adress:x=03118,y=01500,f=2"),
            QStringLiteral("Postadress:x=03118,y=02120,f=2"),
            QStringLiteral("Ort:x=05287,y=02120,f=2"),
            QStringLiteral("Tel:x=10300,y=00400,f=2,a=1"),
            QStringLiteral("Klass:x=01000,y=01700,f=2,a=1"),
            QStringLiteral("Stig:x=10300,y=01800,f=2,a=1"),
            QStringLiteral("Stig:x=10300,y=07600,f=2,a=1"),
            text};
}

QByteArray defaultBytes(const QString& www) {
    QByteArray out;
    for (const QString& line : defaultLines(www))
        out += encodeWindows1252(line) + "\r\n";
    return out;
}

bool writeDefault(const QString& path, const QString& www) {
    // Whole or not at all, and retried while another desk holds the name open.
    return FileReplace::replace(path, defaultBytes(www)).ok;
}

QStringList linesOf(const QByteArray& raw) {
    QByteArray bytes = raw.left(kMaxBytes);
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        // A file saved by an editor that writes UTF-8: read it as such when every byte fits.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8.decode(bytes);
        const bool nonAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        text = nonAscii && !utf8.hasError() ? asUtf8 : decodeWindows1252(bytes);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > kMaxLines)
        lines = lines.mid(0, kMaxLines);
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line.truncate(kMaxLineLength);
    }
    return lines;
}

std::optional<QStringList> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return linesOf(file.read(kMaxBytes));
}

} // namespace StartkortFile
