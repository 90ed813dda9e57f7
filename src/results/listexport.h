#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;
class Snapshot;

// The export file of a result list: TAB-separated text in Windows-1252, one heading line of the
// shown columns' captions, then one line per row; every field is followed by a TAB and every
// line ends in TAB CR LF. A missing value is an empty field, as the shooter import reads it.
namespace ListExport {

// The name with ".TXT" added unless its last four characters, upper-cased, are ".TXT".
QString withTxtExtension(const QString& name);

// The heading line and one line per row for the given query columns. The rows written, or -1
// when the device refused the data.
long write(QIODevice& out, const Snapshot& rows, const QList<int>& columns);

// One line of fields, each followed by a TAB, with CR LF, in Windows-1252.
QByteArray line(const QStringList& fields);

} // namespace ListExport
