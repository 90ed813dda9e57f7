#include "desk/jaktmain.h"
#include "platform/environment.h"
#include "platform/widgets/qtprompts.h"
#include "platform/widgets/swedish.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vovize Viza"));
    QApplication::setOrganizationName(QStringLiteral("Vovize Viza"));
    installSwedishTranslations(app);

    const auto env = Environment::fromSystem();
    QtPrompts prompts;
    JaktMain window(*env, prompts);
    prompts.setParent(&window);
    window.setCommandLine(QApplication::arguments().mid(1));
    window.Form_Load();
    return app.exec();
}
