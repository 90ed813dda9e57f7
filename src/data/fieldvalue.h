#pragma once

#include "data/dberror.h"
#include "data/dbschema.h"

#include <QVariant>

// Converts a value set into a field to what the column stores, as the engine does at the moment
// a field is set: a text for a numeric column is read as a number (blanks around it allowed, the
// decimal mark "." or ","); one that does not read fails with DbErrorCode::TypeMismatch. Whole-
// number columns round halves to even. Yes/No columns take True/False, Ja/Nej, Sant/Falskt or a
// number (not 0 = yes). Texts are not cut or checked here: the database refuses a text that is
// too long or empty where that is not allowed when the row is stored.
DbError convertFieldValue(const ColumnDef& column, const QVariant& value, QVariant& out);
