#pragma once

#include "data/dbconnection.h"

#include <QStringList>
#include <memory>

// Changes tried before they are sent: an empty database of the current layout, in memory, takes
// them in order through the same apply step every computer runs, so a change that step would
// refuse is known before anything is moved aside or sent.
class ChangeTrial {
public:
    ChangeTrial();

    // No error when the apply step takes the "new" or "upd" change; otherwise its error.
    DbError tryChange(const QStringList& fields);

private:
    std::unique_ptr<DbConnection> m_db;
    DbError m_setupError;
};
