#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The headless server's command line.
struct ServerOptions {
    QString folder;       // the competition's database folder (local path)
    QString dataDir;      // the server's own folder: local database, settings, PlacDB.MDB
    QString computerName; // the name in the folder's file names (log, start-number answers)
    bool web = true;
    QString webAddress; // empty: every address, as the windowed program
    quint16 webPort = 8080;
    bool trace = false;

    // Reads the arguments (program name first). Nothing, with the text to print in `message`,
    // when the arguments are wrong or only help or the version was asked for; `exitCode` is
    // then what the program ends with.
    static std::optional<ServerOptions> parse(const QStringList& arguments, QString& message,
                                              int& exitCode);

    // Where the server keeps its own files when no --data is given: systemd's
    // StateDirectory, else VIZA_PROGRAM_DIR, else a folder in the user's data folder.
    static QString defaultDataDir();
};
