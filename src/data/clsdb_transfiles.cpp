#include "data/clsdb.h"

#include "exchange/transactionfile.h"

#include <QFile>

using namespace TransactionFile;

long clsDB::fncWriteTrans(const QString& sFile, const QString& sSep, const QStringList& aFields) {
    m_lastError = DbError{};
    const QByteArray bytes = encode(aFields, sSep);
    QFile file(sFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = fileError(file.error(), sFile);
        m_lastError.source = QStringLiteral("fncWriteTrans");
        return m_lastError.number;
    }
    // One write, so a reader elsewhere sees either no "*END" or the whole line.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        m_lastError = fileError(
            file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error(), sFile);
        m_lastError.source = QStringLiteral("fncWriteTrans");
        return m_lastError.number;
    }
    file.close();
    return 0;
}

// A "new"/"upd" change with an unpaired column or value is refused here, with the other broken
// files, so no caller ever stores half a pair.
long clsDB::fncReadTrans(const QString& sFile, const QString& sSep, QStringList& aFields) {
    m_lastError = DbError{};
    FirstLine first = readFirstLine(sFile);
    if (!first.complete) {
        m_lastError = first.error;
        if (!m_lastError.isError() && m_lastError.description.isEmpty())
            m_lastError.description = QStringLiteral("Filen saknar *END");
        m_lastError.source = QStringLiteral("fncReadTrans");
        return -1;
    }
    QStringList fields = first.line.split(sSep, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (!pairsComplete(fields)) {
        m_lastError = {Err::BadFileFormat, errorDescription(Err::BadFileFormat),
                       QStringLiteral("fncReadTrans")};
        return -1;
    }
    aFields = std::move(fields);
    return 0;
}
