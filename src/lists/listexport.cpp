/*
 * Writes a snapshot's chosen columns to a QIODevice as tab-separated, single-byte text lines: a
 * caption line first, then one line per record. encode turns each character into one byte, line
 * builds a row from those bytes, and write drives both and counts the record lines.
 */
#include "lists/listexport.h"

#include "data/snapshot.h"
#include "lists/listrows.h"

#include <QIODevice>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 ... 0x9F.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF become the same byte. Any other code point is
// searched for in kHigh, where index i yields byte 0x80 + i and zero entries never match. A
// character with no match becomes '?'.
char encode(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u && u != 0)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString ListExport::withTxtExtension(const QString& name) {
    // The test ignores case, so "list.txt" comes back unchanged while "list" becomes "list.TXT".
    if (name.right(4).toUpper() == QLatin1String(".TXT"))
        return name;
    return name + QStringLiteral(".TXT");
}

// Every field, the last one included, is followed by a tab, and the line ends in CR LF: {"A", "B"}
// gives "A\tB\t\r\n", and an empty list gives just "\r\n".
QByteArray ListExport::line(const QStringList& fields) {
    QByteArray bytes;
    for (const QString& field : fields) {
        bytes.reserve(bytes.size() + field.size() + 1);
        for (QChar ch : field)
            bytes.append(encode(ch));
        bytes.append('\t');
    }
    bytes.append("\r\n");
    return bytes;
}

// The caption line is not counted. The result is the number of record lines written, or -1 as soon
// as any write fails; lines already written stay on the device.
long ListExport::write(QIODevice& out, const Snapshot& rows, const QList<int>& columns) {
    QStringList heading;
    for (int c : columns)
        heading << ListRows::gridCaption(c);
    if (out.write(line(heading)) < 0)
        return -1;
    long written = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList fields;
        for (int c : columns)
            fields << ListRows::exportField(rows.value(r, c));
        if (out.write(line(fields)) < 0)
            return -1;
        ++written;
    }
    return written;
}
