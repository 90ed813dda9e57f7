#pragma once

#include "cardlayout/cardlayout.h"

#include <QFont>
#include <QPointF>

class QPainter;

// Draws the prints of a card (on a printer, the preview, a PDF or an image). origin is the
// top-left of the printable area in painter coordinates, dpi the device units per inch.
void drawCard(QPainter& painter, const QPointF& origin, double dpi, const QList<CardItem>& items);

// The font a layout font stands for. "ARIAL" is found through the system's font matching
// (Liberation Sans, its metric twin, where Arial is not installed).
QFont cardQFont(const CardFont& font);
