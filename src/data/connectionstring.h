#pragma once

#include <QString>

// The database file a connection string names: the value of "Data Source=" in
// "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=<path>" (any
// provider version). A text without "Data Source=" is taken as the path itself. Empty when the
// string names no file.
QString dataSourceOf(const QString& connectionString);
