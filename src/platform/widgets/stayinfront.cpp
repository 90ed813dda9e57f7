/*
 * Installs an event filter on a window. After the window loses activation, the filter raises and
 * reactivates it on the next pass of the event loop if it is still visible and inactive.
 */
#include "platform/widgets/stayinfront.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Parented to the window it watches, so it is deleted together with that window.
class StayInFront : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate) {
            QPointer<QWidget> w = qobject_cast<QWidget*>(watched);
            // A zero timer defers the call so the deactivation completes first. The QPointer, and
            // w as the context object, drop the call if the window is gone by then.
            QTimer::singleShot(0, w, [w] {
                if (w && w->isVisible() && !w->isActiveWindow()) {
                    w->raise();
                    w->activateWindow();
                }
            });
        }
        // Returns false so the deactivation still reaches the window itself.
        return false;
    }
};

} // namespace

void keepInFront(QWidget* window) {
    window->installEventFilter(new StayInFront(window));
}
