#pragma once

#include <QByteArray>
#include <QString>

// Files in the Windows "ANSI" code page (Windows-1252), so files made on Windows computers read
// the same here and files made here read the same there.

// Characters the code page cannot hold become "?".
QByteArray encodeWindows1252(const QString& text);
// Every byte maps to a character; the five bytes the code page leaves undefined map to the
// control characters of the same number, as Windows does.
QString decodeWindows1252(const QByteArray& bytes);
