#include "exchange/droporder.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The computer part of a drop's name; a name of another form is a group of its own.
QString computerOf(const QString& name) {
    static const QRegularExpression drop(QStringLiteral("^(.*)\\.[0-9]+\\.[^.]*$"));
    const QRegularExpressionMatch m = drop.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

// The time-of-day number of a drop's name: the kind of change (".trans", ".del", ".req") must
// not decide the order of two changes written within one tick of the file clock.
QString numberOf(const QString& name) {
    static const QRegularExpression drop(QStringLiteral("\\.([0-9]+)\\.[^.]*$"));
    const QRegularExpressionMatch m = drop.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

} // namespace

bool madeBefore(const QFileInfo& a, const QFileInfo& b) {
    const qint64 ta = a.lastModified().toMSecsSinceEpoch();
    const qint64 tb = b.lastModified().toMSecsSinceEpoch();
    if (ta != tb)
        return ta < tb;
    const QString na = numberOf(a.fileName());
    const QString nb = numberOf(b.fileName());
    if (na.size() != nb.size())
        return na.size() < nb.size();
    if (na != nb)
        return na < nb;
    return a.fileName() < b.fileName();
}

void sortDrops(QList<QFileInfo>& files) {
    struct Drop {
        QFileInfo info;
        QString computer;
    };
    QList<Drop> drops;
    drops.reserve(files.size());
    for (const QFileInfo& f : std::as_const(files))
        drops.append({f, computerOf(f.fileName())});
    std::sort(drops.begin(), drops.end(), [](const Drop& a, const Drop& b) {
        const int byComputer = QString::compare(a.computer, b.computer, Qt::CaseInsensitive);
        if (byComputer != 0)
            return byComputer < 0;
        return madeBefore(a.info, b.info);
    });
    files.clear();
    for (const Drop& d : std::as_const(drops))
        files.append(d.info);
}
