#pragma once

#include <QString>

// The numbers of the counter files (current.trans, current.nr) and of start-number answers.
// They are 32-bit numbers on every computer: a field beyond that (or a negative counter) is
// not a number this program wrote, and the file counts as unreadable.
namespace CounterFile {

constexpr long Most = 2147483647L;
constexpr long Least = -2147483647L - 1;

// The field's value (its leading number, as everywhere else) when it fits: counters and start
// numbers from 0, the competition's identity over the whole 32-bit range.
bool counter(const QString& field, long& value);
bool identity(const QString& field, long& value);

// The log line for a counter file whose field is out of range.
QString outOfRangeMessage(const QString& fileName, const QString& field);

} // namespace CounterFile
