#include "server/competitionserver.h"
#include "server/serverlog.h"
#include "server/stopsignals.h"

#include <QCoreApplication>
#include <cstdio>

// The competition's server without a window: no display, no platform plugin, no widgets.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vovize Viza"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vovize Viza"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIZA_VERSION));

    QString message;
    int exitCode = 0;
    const auto options = ServerOptions::parse(QCoreApplication::arguments(), message, exitCode);
    if (!options) {
        std::fputs(qPrintable(message + QLatin1Char('\n')), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

    // Installed before the load: a stop asked for while the folder loads waits for the loop.
    StopSignals stops;
    CompetitionServer server(*options);
    QObject::connect(&stops, &StopSignals::stopRequested, &app, [&](int signalNumber) {
        serverLog(QStringLiteral("Stoppar (signal ") + QString::number(signalNumber) +
                  QStringLiteral(")"));
        server.stop();
        QCoreApplication::exit(0);
    });

    QString error;
    if (!server.start(error)) {
        serverLog(QStringLiteral("Kan inte starta: ") + error);
        return 1;
    }
    const int code = QCoreApplication::exec();
    server.stop();
    serverLog(QStringLiteral("Stoppad"));
    return code;
}
