/*
 * Builds the "del" change lines that name one Viza row, either by start number and trail or by ID.
 * dropById writes the ID form into a ".del" file through Exchange. It logs with the caller's tag
 * and returns false when no file name can be had or when the write fails.
 */
#include "shooters/removal.h"

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/vbtext.h"

namespace Removal {

QStringList byStartNr(long startNr, long trailId) {
    return {QStringLiteral("del"),
            QStringLiteral("SELECT * FROM Viza WHERE StartNr=") + NumText(startNr) +
                QStringLiteral(" AND StigID=") + NumText(trailId),
            QStringLiteral("*END")};
}

QStringList byId(long id) {
    return {QStringLiteral("del"), QStringLiteral("SELECT * FROM Viza WHERE ID=") + NumText(id),
            QStringLiteral("*END")};
}

bool dropById(Exchange& exchange, long id, const QString& tag) {
    const QString file = exchange.TempFile(QStringLiteral(".del"));
    if (file.isEmpty()) {
        exchange.SaveLog(QStringLiteral("Kunde inte skapa en unik temporär del-fil! ") + tag);
        return false;
    }
    DbError error;
    const long r = exchange.writeChange(file, byId(id), error);
    // Any nonzero result of writeChange counts as failure. Its number and error.description go
    // into the log entry.
    if (r != 0) {
        exchange.SaveLog(QStringLiteral("Kunde inte skapa raderingsbegäran, fel ") + NumText(r) +
                         QStringLiteral(" (") + error.description + QStringLiteral(") ") + tag);
        return false;
    }
    return true;
}

} // namespace Removal
