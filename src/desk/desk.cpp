/*
 * Makes the desk as a DeskWindow and starts it; startDesk asserts that the widget it gets is one
 * that createDesk made.
 */
#include "desk/desk.h"

#include "desk/deskwindow.h"

std::unique_ptr<QWidget> createDesk(Competition& competition) {
    return std::make_unique<DeskWindow>(competition);
}

void startDesk(QWidget& desk, const QStringList& arguments) {
    auto* window = qobject_cast<DeskWindow*>(&desk);
    Q_ASSERT(window);
    window->setCommandLine(arguments);
    window->startUp();
}
