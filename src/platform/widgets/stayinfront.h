#pragma once

class QWidget;

// A secondary window (settings, preview, progress) that takes the activation back whenever it
// loses it while visible, so it stays in front until it is closed.
void keepInFront(QWidget* window);
