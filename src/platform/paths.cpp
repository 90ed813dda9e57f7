/*
 * Turns typed folder paths into local ones and into keys for comparing them. localPath maps a
 * share path through isSharePath and joinPath, and samePath compares the keys that pathKey makes.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool isSharePath(const QString& path) {
    return path.size() >= 2 && (path[0] == QLatin1Char('/') || path[0] == QLatin1Char('\\')) &&
           (path[1] == QLatin1Char('/') || path[1] == QLatin1Char('\\'));
}

QString localPath(const QString& path, const QString& shareRoot) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isSharePath(path)) {
#ifdef Q_OS_WIN
        Q_UNUSED(shareRoot);
        // Only the part after the two slashes is cleaned, and the pair is put back in front.
        return QLatin1String("//") + QDir::cleanPath(p.mid(2));
#endif
        const QString rest = p.mid(2);
        // Example: \\pc7\JaktDB with an empty shareRoot becomes //pc7/JaktDB, then rest is
        // pc7/JaktDB, and the result is /mnt/pc7/JaktDB.
        return QDir::cleanPath(
            joinPath(shareRoot.isEmpty() ? QStringLiteral("/mnt") : shareRoot, rest));
    }
    return p;
}

QString pathKey(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_WIN
    return clean.toLower();
#else
    return clean;
#endif
}

bool samePath(const QString& a, const QString& b) {
    return pathKey(a) == pathKey(b);
}
