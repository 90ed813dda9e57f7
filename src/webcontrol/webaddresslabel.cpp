/*
 * Puts a label in the top-right corner of a main window's menu bar with the page's address, hidden
 * while the service isn't serving, and refreshes it on each stateChanged. A window that isn't a
 * QMainWindow gets nothing.
 */
#include "webcontrol/webaddresslabel.h"

#include "web/webservice.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

void showWebAddress(WebService& service, QWidget* window) {
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main)
        return;
    auto* label = new QLabel(main->menuBar());
    label->setObjectName(QStringLiteral("lblWebb"));
    label->setContentsMargins(6, 0, 6, 0);
    auto update = [&service, label] {
        const QString text = service.addressText();
        label->setText(text.isEmpty() ? QString() : QStringLiteral("Resultat på webben: ") + text);
        label->setVisible(!text.isEmpty());
    };
    update();
    main->menuBar()->setCornerWidget(label, Qt::TopRightCorner);
    // With the label as context, the connection ends when the label is deleted.
    QObject::connect(&service, &WebService::stateChanged, label, update);
}
