#pragma once

#include "data/competitiondatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Small file helpers shared by the exchange tests.
namespace testutil {

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray utf16(const QString& text, bool mark = true) {
    QByteArray b = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

inline QStringList fieldsOf(const QString& path) {
    QStringList f;
    CompetitionDatabase().readTransFile(path, QStringLiteral("\t"), f);
    return f;
}

inline void writeFields(const QString& path, const QStringList& fields) {
    CompetitionDatabase().writeTransFile(path, QStringLiteral("\t"), fields);
}

// The names of the files in a folder, sorted.
inline QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The lines of a UTF-16 log file without their date and time.
inline QStringList logMessages(const QString& path) {
    const QByteArray b = readBytes(path);
    if (b.size() < 2)
        return {};
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                                            (b.size() - 2) / 2);
    QStringList out;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out.append(line.section(QLatin1Char(' '), 2)); // "yyyy-MM-dd HH:mm:ss message"
    return out;
}

} // namespace testutil
