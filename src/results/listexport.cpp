/*
 * Writes a result list as Windows-1252 text. write builds the heading from the columns' captions
 * and each row from the export fields of the same columns, and line encodes and terminates each
 * line. The device is written one line at a time, so a failure can leave part of the file written.
 */
#include "results/listexport.h"

#include "data/snapshot.h"
#include "platform/codepage.h"
#include "results/listrows.h"

#include <QIODevice>

QString ListExport::withTxtExtension(const QString& name) {
    // The test ignores case, so name.txt is kept as it is, while name.csv becomes name.csv.TXT.
    if (name.right(4).toUpper() == QLatin1String(".TXT"))
        return name;
    return name + QStringLiteral(".TXT");
}

QByteArray ListExport::line(const QStringList& fields) {
    QByteArray bytes;
    for (const QString& field : fields) {
        bytes.append(encodeWindows1252(field));
        bytes.append('\t');
    }
    bytes.append("\r\n");
    return bytes;
}

long ListExport::write(QIODevice& out, const Snapshot& rows, const QList<int>& columns) {
    QStringList heading;
    for (int c : columns)
        heading << ListRows::gridCaption(c);
    // A failed heading returns -1 before any row is written.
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
