/*
 * Writes and reads transaction-format files through TransactionFile, recording each failure in
 * lastError with the source fncWriteTrans or fncReadTrans.
 */
#include "data/competitiondatabase.h"

#include "exchange/transactionfile.h"

using namespace TransactionFile;

long CompetitionDatabase::writeTransFile(const QString& sFile, const QString& sSep,
                                         const QStringList& aFields) {
    // writeFile's result becomes lastError directly, so a success also clears an earlier failure.
    m_lastError = writeFile(sFile, encode(aFields, sSep));
    if (m_lastError.isError()) {
        m_lastError.source = QStringLiteral("fncWriteTrans");
        return m_lastError.number;
    }
    return 0;
}

// A "new"/"upd" change with an unpaired column or value is refused here, with the other broken
// files, so no caller ever stores half a pair.
long CompetitionDatabase::readTransFile(const QString& sFile, const QString& sSep,
                                        QStringList& aFields) {
    // Cleared first, so a successful read leaves no stale error behind.
    m_lastError = DbError{};
    FirstLine first = readFirstLine(sFile);
    if (!first.complete) {
        m_lastError = first.error;
        // A file that lacks "*END" but raised no error of its own still gets a description for the
        // log line.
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
    // aFields is assigned only after both checks pass, so a refused file leaves it as it was.
    aFields = std::move(fields);
    return 0;
}
