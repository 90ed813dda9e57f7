/*
 * Computes twips per screen pixel from the logical DPI of the widget's screen, falling back to the
 * primary screen and then to 96 DPI.
 */
#include "platform/widgets/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QScreen* screenOf(const QWidget* widget) {
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}

// 1440 divided by the DPI: 96 DPI gives 15 twips per pixel, 144 gives 10. A DPI of zero or below
// falls back to 15, the value at 96 DPI.
double perPixel(double dpi) {
    return dpi > 0 ? Twips::perInch / dpi : 15.0;
}

} // namespace

double Twips::perPixelX(const QWidget* widget) {
    const QScreen* screen = screenOf(widget);
    // 96 DPI is assumed when not even a primary screen exists.
    return perPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

double Twips::perPixelY(const QWidget* widget) {
    const QScreen* screen = screenOf(widget);
    return perPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}
