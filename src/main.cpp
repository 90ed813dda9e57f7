/*
 * Starts the program: names the application and installs Swedish translations. It builds the
 * machine environment, the prompts and the competition, then creates the desk and parents the
 * prompts to it. Finally it starts the desk with the arguments after the program name and runs the
 * event loop.
 */
#include "competition/competition.h"
#include "desk/desk.h"
#include "platform/environment.h"
#include "platform/widgets/qtprompts.h"
#include "platform/widgets/swedish.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vovize Viza"));
    QApplication::setOrganizationName(QStringLiteral("Vovize Viza"));
    installSwedishTranslations(app);

    const auto env = Environment::fromSystem();
    QtPrompts prompts;
    Competition competition(*env, prompts);
    const std::unique_ptr<QWidget> desk = createDesk(competition);
    prompts.setParent(desk.get());
    startDesk(*desk, QApplication::arguments().mid(1));
    return app.exec();
}
