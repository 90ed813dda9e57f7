#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The start-card layout file "Startkort.INI" of the database folder: where each item of a card
// goes, in which font. The program writes it with defaults when it is missing; the club edits it.
namespace StartkortFile {

QString fileName(); // "Startkort.INI"

// The path of the layout file in a folder.
QString pathIn(const QString& folder);

// The default file, line by line. With an empty web address the free-text line is commented out.
QStringList defaultLines(const QString& www);
// The default file as written: Windows-1252, every line ended by CR LF.
QByteArray defaultBytes(const QString& www);
// Writes the default file; false when it cannot be written.
bool writeDefault(const QString& path, const QString& www);

// Caps on what is read: every desk can write the folder, so a huge file is cut, not read whole.
constexpr qint64 kMaxBytes = 64 * 1024;
constexpr int kMaxLines = 500;
constexpr int kMaxLineLength = 1000;

// The lines of the file (Windows-1252, or UTF-8 where the bytes say so), CR LF or LF ended,
// within the caps above. Nothing when the file cannot be opened.
std::optional<QStringList> readLines(const QString& path);
// The same from bytes already read.
QStringList linesOf(const QByteArray& bytes);

} // namespace StartkortFile
