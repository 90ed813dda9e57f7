#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringList>

// Start-number requests the server answered but could not delete (a share that lets it read
// but not remove them). Each is answered once: it is skipped while it lies there unchanged, and
// forgotten once it has gone, so a new request under the same name is answered again.
class AnsweredRequests {
public:
    bool contains(const QString& name, const QDateTime& written) const {
        const auto it = m_answered.constFind(name);
        return it != m_answered.constEnd() && it.value() == written;
    }
    void add(const QString& name, const QDateTime& written) { m_answered.insert(name, written); }
    // Forgets every request that is no longer among the names found in RW.
    void keepOnly(const QStringList& present) {
        if (m_answered.isEmpty())
            return;
        for (auto it = m_answered.begin(); it != m_answered.end();)
            it = present.contains(it.key()) ? std::next(it) : m_answered.erase(it);
    }

private:
    QHash<QString, QDateTime> m_answered;
};
