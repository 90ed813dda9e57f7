// Changes written as one group: one sync for the group instead of one for each file.
#include "exchange/exchange.h"

#include "exchange/exchangeview.h"
#include "exchange/outbox.h"
#include "exchange/transactionfile.h"
#include "platform/filesync.h"
#include "platform/vbtext.h"

#include <utility>

void Exchange::beginDropGroup() {
    // Only the outermost begin resets the group. Nested begins only raise the depth.
    if (m_groupDepth++ > 0)
        return;
    m_groupFiles.clear();
    // On the server nothing waits, so this is 0 there.
    m_waitingBeforeGroup = usesOutbox() ? m_outbox->waitingChanges() : 0;
}

DbError Exchange::endDropGroup() {
    // An end without a begin returns no error and keeps the depth at 0. Inner ends only lower the
    // depth.
    if (m_groupDepth == 0 || --m_groupDepth > 0)
        return DbError{};
    // m_groupFiles is emptied here, so the next group starts clean even when the sync or commit
    // below fails.
    const QStringList files = std::exchange(m_groupFiles, {});
    if (files.isEmpty())
        return DbError{};
    if (!usesOutbox()) {
        if (syncFiles(dbFile(QStringLiteral("RW")), files))
            return DbError{};
        const DbError e =
            TransactionFile::fileError(QFileDevice::WriteError, dbFile(QStringLiteral("RW")));
        SaveLog(QStringLiteral("Kunde inte skriva transaktion, fel ") + NumText(e.number) +
                QStringLiteral(" (") + e.description + QStringLiteral(") [endDropGroup]"));
        return e;
    }
    // A commit error is logged, but delivery still starts and the waiting count is still shown
    // before the error is returned.
    const DbError e = m_outbox->commitGroup(files);
    if (e.isError())
        SaveLog(QStringLiteral("Kunde inte skriva transaktion, fel ") + NumText(e.number) +
                QStringLiteral(" (") + e.description + QStringLiteral(") [endDropGroup]"));
    // Handed to the share thread without waiting: a long group takes a while to deliver.
    deliverOutbox();
    m_view.showWaiting(waitingChanges());
    return e;
}

long Exchange::writeChange(const QString& path, const QStringList& fields, DbError& error) {
    const DropOutcome out = dropFile(path, fields);
    if (out.state != Drop::Failed)
        return 0;
    error = out.error;
    // A failure whose error carries number 0 still returns -1, so a caller never reads it as 0,
    // written.
    return error.number ? error.number : -1;
}
