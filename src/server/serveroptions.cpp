/*
 * Turns the server's command line into ServerOptions. The options are declared, parsed with
 * QCommandLineParser, then resolved one after another, with environment variables and the host
 * name as fallbacks. Any rejected value ends parsing with a message and exit code 2. Help and
 * version also return no options, but exit with 0. defaultDataDir supplies the data folder only
 * when --data is absent.
 */
#include "server/serveroptions.h"

#include "platform/paths.h"
#include "platform/version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

QString ServerOptions::defaultDataDir() {
    // systemd lists the StateDirectory folders separated by colons.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    // A variable that is set but empty counts as unset. For example, STATE_DIRECTORY=":/x" gives
    // an empty first section and falls through to VIZA_PROGRAM_DIR.
    if (!state.isEmpty())
        return state;
    const QString named = qEnvironmentVariable("VIZA_PROGRAM_DIR");
    if (!named.isEmpty())
        return named;
    // Never the windowed program's own folder: its local database is a desk's or a server's
    // of its own.
    return joinPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                    QStringLiteral("server"));
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList& arguments, QString& message,
                                                  int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vovize Viza som server utan fönster: numrerar skrivbordens ändringar i "
                       "databasmappen, för in dem, delar ut startnummer och visar resultatsidan."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder(
        {QStringLiteral("f"), QStringLiteral("folder")},
        QStringLiteral("Tävlingens databasmapp (lokal sökväg, t.ex. den monterade utdelningen). "
                       "Utan den: mappen JaktDB i datamappen."),
        QStringLiteral("mapp"));
    const QCommandLineOption data(
        {QStringLiteral("d"), QStringLiteral("data")},
        QStringLiteral("Serverns egen mapp (lokal databas, inställningar). Standard: "
                       "$STATE_DIRECTORY, $VIZA_PROGRAM_DIR eller användarens datamapp."),
        QStringLiteral("mapp"));
    const QCommandLineOption name(
        {QStringLiteral("n"), QStringLiteral("name")},
        QStringLiteral("Datornamnet i databasmappens filnamn. Standard: $COMPUTERNAME eller "
                       "värdnamnet."),
        QStringLiteral("namn"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("web-port")},
                                  QStringLiteral("Resultatsidans port (standard 8080; 0: "
                                                 "valfri ledig port)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption address(QStringLiteral("web-address"),
                                     QStringLiteral("Resultatsidans adress (standard: alla "
                                                    "adresser)."),
                                     QStringLiteral("adress"));
    const QCommandLineOption noWeb(QStringLiteral("no-web"), QStringLiteral("Ingen resultatsida."));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Skriv även felsökningsspåren i loggen."));
    parser.addOptions({folder, data, name, port, address, noWeb, trace});

    // Exit code 2 stays in place for every rejection below; only help, version and a complete
    // result set it to 0.
    exitCode = 2;
    if (!parser.parse(arguments)) {
        // A parse error prints the parser's own error text followed by the full help text.
        message = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("viza-server ") + programVersion();
        exitCode = 0;
        return std::nullopt;
    }
    // No positional arguments are defined, so the first leftover word is named in the message and
    // the whole command line is rejected.
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Okänt argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    ServerOptions o;
    o.dataDir = parser.isSet(data) ? parser.value(data) : defaultDataDir();
    // The data folder is made absolute against the current directory and cleaned, whether it came
    // from --data or from the default.
    o.dataDir = QDir::cleanPath(QFileInfo(o.dataDir).absoluteFilePath());
    o.folder = parser.isSet(folder) ? parser.value(folder) : QString();
    if (!o.folder.isEmpty()) {
        // A share path is refused before any cleaning, because the server needs the folder by a
        // local path.
        if (isSharePath(o.folder)) {
            message = QStringLiteral("\"") + o.folder +
                      QStringLiteral("\" är en utdelning: servern håller databasmappen själv. "
                                     "Ange mappens lokala sökväg (en monterad utdelning går bra).");
            return std::nullopt;
        }
        o.folder = QDir::cleanPath(QFileInfo(o.folder).absoluteFilePath());
    }
    // Each empty step falls through to the next: --name, then COMPUTERNAME, then the host name. If
    // all three are empty, the check below refuses the name.
    o.computerName = parser.value(name);
    if (o.computerName.isEmpty())
        o.computerName = qEnvironmentVariable("COMPUTERNAME");
    if (o.computerName.isEmpty())
        o.computerName = QSysInfo::machineHostName();
    // The name becomes part of file names in the database folder.
    bool usable = !o.computerName.isEmpty() && !o.computerName.contains(QLatin1String(".."));
    for (const QChar c : std::as_const(o.computerName))
        usable = usable && c.unicode() >= 32 && !QStringLiteral("/\\:*?\"<>|").contains(c);
    if (!usable) {
        message = QStringLiteral("Ogiltigt datornamn: \"") + o.computerName + QLatin1Char('"');
        return std::nullopt;
    }
    // --no-web only switches the page off; the port and address are still read and checked.
    o.web = !parser.isSet(noWeb);
    bool ok = false;
    // The default "8080" applies when the option is absent, so ok is false only for typed text
    // that is not an unsigned number. "70000" parses but fails the range check, and 0 is kept to
    // mean any free port.
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p > 65535) {
        message = QStringLiteral("Resultatsidan: \"") + parser.value(port) +
                  QStringLiteral("\" är ingen port (0-65535).");
        return std::nullopt;
    }
    o.webPort = quint16(p);
    o.webAddress = parser.value(address);
    o.trace = parser.isSet(trace);
    exitCode = 0;
    return o;
}
