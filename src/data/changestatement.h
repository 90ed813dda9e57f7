#pragma once

#include <QString>
#include <QVariantList>

// Field 1 of a change transaction comes from another computer. Only the statements the program
// itself writes are accepted, and their numbers are bound as parameters:
//   SELECT * FROM Viza WHERE StartNr=<n> AND StigID=<n>
//   SELECT * FROM Viza WHERE StartNr=<n>          (rebuilt from a file without trails)
//   SELECT * FROM Viza WHERE 1=0                  (picks nothing: a new row)
//   SELECT * FROM Stig WHERE StigID=<n>
//   SELECT * FROM Viza WHERE ID=<n>               ("del" only: a row without a start number)
// <n> is a whole number in decimal (32-bit), written without blanks.
struct ChangeStatement {
    QString table; // "Viza" or "Stig"
    QString where; // SQLite condition with ?-parameters
    QVariantList params;
    bool byId = false; // picks a row by its ID: accepted for a removal only
};

// True and `out` set for an accepted statement; false with the reason in `why` otherwise.
bool parseChangeStatement(const QString& sql, ChangeStatement& out, QString& why);
