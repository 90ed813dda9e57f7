#pragma once

#include <QString>

class QPrinter;
class QWidget;

// The one printer the whole program prints to (lists and start cards). It is the system's
// default printer until the user picks another in the print-setup dialog; that choice lasts
// while the program runs and never changes the system's default. A chosen printer that has
// since disappeared falls back to the system default.
namespace PrinterChoice {

// The printer name printing goes to now; empty when there is no printer at all (callers then
// show "Du måste välja en standardskrivare!").
QString currentName();
bool available();

// The user's own choice (empty: follow the system default).
QString chosenName();
void setChosenName(const QString& name);

// Points the printer at the current choice with its default page layout. False (printer
// untouched) when there is no printer.
bool apply(QPrinter& printer);

// Qt's print dialog as the print-setup dialog: no page range, selection or print-to-file.
// On OK the printer picked there becomes the choice. True on OK.
bool setupDialog(QWidget* parent);

} // namespace PrinterChoice
