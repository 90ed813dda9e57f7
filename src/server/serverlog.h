#pragma once

#include <QString>

// One line on standard error, with the date and time: what a window would have shown the
// person at the server. Under systemd it lands in the journal.
void serverLog(const QString& line);
