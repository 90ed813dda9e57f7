#pragma once

class QWidget;

// Window geometry is kept in twips (1440 per inch) in the settings and the layout maths; the
// screen works in pixels. The one conversion between them, at the screen's logical DPI.
namespace Twips {

constexpr double perInch = 1440.0;
constexpr double perPoint = 20.0;

// Twips per pixel for the screen the widget is on (the primary screen when there is none).
double perPixelX(const QWidget* widget = nullptr);
double perPixelY(const QWidget* widget = nullptr);

inline int toPixels(double twips, double perPixel) {
    return int(twips / perPixel + (twips >= 0 ? 0.5 : -0.5));
}
inline double fromPixels(int pixels, double perPixel) {
    return pixels * perPixel;
}

} // namespace Twips

namespace Twips {

// Twips to the units of a paint device of the given resolution (dots per inch) and back.
inline double toDevice(double twips, double dpi) {
    return twips * dpi / perInch;
}
inline double fromDevice(double units, double dpi) {
    return dpi > 0 ? units * perInch / dpi : 0.0;
}

} // namespace Twips
