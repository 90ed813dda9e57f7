/*
 * Keeps the user's printer choice in a function-local static string that lasts while the program
 * runs, and resolves it against the printers Qt reports. currentName prefers that choice while a
 * printer of that name still exists and otherwise falls back to the system default. available and
 * apply build on currentName. setupDialog writes a new choice back only after OK on a native
 * printer.
 */
#include "platform/widgets/printerchoice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A function-local static, so the string is created on first use and not at static initialisation.
// It starts empty, which means following the system default.
QString& chosen() {
    static QString name;
    return name;
}

} // namespace

QString PrinterChoice::chosenName() {
    return chosen();
}

void PrinterChoice::setChosenName(const QString& name) {
    chosen() = name;
}

// A stale choice, whose printer has gone, is skipped but not cleared, so it takes effect again if
// that printer comes back.
QString PrinterChoice::currentName() {
    if (!chosen().isEmpty() && !QPrinterInfo::printerInfo(chosen()).isNull())
        return chosen();
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    return def.isNull() ? QString() : def.printerName();
}

bool PrinterChoice::available() {
    return !currentName().isEmpty();
}

bool PrinterChoice::apply(QPrinter& printer) {
    const QString name = currentName();
    if (name.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    return true;
}

bool PrinterChoice::setupDialog(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    apply(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // If the dialog ends on a non-native output or without a printer name, the earlier choice
    // stays, yet OK still returns true.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        setChosenName(printer.printerName());
    return true;
}
