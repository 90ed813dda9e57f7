/*
 * Checks that a text field's number fits the 32-bit range before it is used: counters and start
 * numbers from 0, identities over the whole range, plus the log line written when a field does not
 * fit.
 */
#include "exchange/counterfile.h"

#include "platform/vbtext.h"

namespace CounterFile {

namespace {
bool within(const QString& field, long least, long& value) {
    const double v = Val(field);
    // Because the test is negated, a NaN from Val fails too. The half-unit margins let a counter
    // of -0.4 through but reject 2147483647.5.
    if (!(v >= double(least) - 0.5 && v < double(Most) + 0.5))
        return false;
    value = ValLong(field);
    return true;
}
} // namespace

bool counter(const QString& field, long& value) {
    return within(field, 0, value);
}

bool identity(const QString& field, long& value) {
    return within(field, Least, value);
}

QString outOfRangeMessage(const QString& fileName, const QString& field) {
    return QStringLiteral("Tal utanför giltigt intervall i '") + fileName + QStringLiteral("': ") +
           field.left(40);
}

} // namespace CounterFile
