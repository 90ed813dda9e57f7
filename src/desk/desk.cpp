#include "desk/desk.h"

#include "desk/jaktmain.h"

std::unique_ptr<QWidget> createDesk(Competition& competition) {
    return std::make_unique<JaktMain>(competition);
}

void startDesk(QWidget& desk, const QStringList& arguments) {
    auto* window = qobject_cast<JaktMain*>(&desk);
    Q_ASSERT(window);
    window->setCommandLine(arguments);
    window->startUp();
}
