#pragma once

#include <QString>
#include <QStringList>

class Exchange;

// The "del" changes that remove a shooter's row on every computer.
namespace Removal {

// The row of a start number on a trail: "del", "SELECT * FROM Viza WHERE StartNr=<n> AND
// StigID=<trail>", "*END".
QStringList byStartNr(long startNr, long trailId);
// A row without a start number, by its ID (the same on every computer, as all apply the changes
// in one order).
QStringList byId(long id);

// Drops the removal of the row with that ID into the database folder; failures are logged with
// the caller's tag. True when the file was written.
bool dropById(Exchange& exchange, long id, const QString& tag);

} // namespace Removal
