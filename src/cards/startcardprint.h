#pragma once

#include "cardlayout/cardlayout.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPrinter;

// Where a start card goes: a printer, a PDF file. One card is one portrait page.
namespace StartCardPrint {

// The printer of a trail's cards: the trail's own start-card printer (1-based position in the
// printer list, as stored in the settings dialog) while that position still names a printer,
// else the program's printer choice while it still exists, else the system default. Empty when
// there is none.
QString printerName(long storedPosition, const QStringList& printers, const QString& programChoice,
                    const QString& systemDefault);

// Points the printer at a named printer, portrait, at its own paper. False when the printer
// reports no page (no such printer).
bool setUp(QPrinter& printer, const QString& printerName);

// Draws the card as one page of an active painter's printer. The printer's painter origin is
// the top-left of its printable area.
void drawOn(QPrinter& printer, const QList<CardItem>& items);

// Writes one card as a PDF file at the given page layout (positions from its margins).
bool savePdf(const QString& fileName, const QPageLayout& layout, const QList<CardItem>& items);

// The page layout of a named printer (portrait), or A4 portrait without margins when there is
// no such printer: the layout a PDF takes so it shows the card as the printer would.
QPageLayout pageLayoutOf(const QString& printerName);

} // namespace StartCardPrint
