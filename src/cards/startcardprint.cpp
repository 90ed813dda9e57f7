/*
 * Sends a start card to a printer or to a PDF file. printerName picks the printer and setUp points
 * a QPrinter at it. drawOn paints the card items at that printer's resolution, and pageLayoutOf
 * gives savePdf the same page, so a PDF places the card as the printer would.
 */
#include "cards/startcardprint.h"

#include "cards/carddrawing.h"
#include "platform/widgets/paging.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace StartCardPrint {

QString printerName(long storedPosition, const QStringList& printers, const QString& programChoice,
                    const QString& systemDefault) {
    // With printers A, B and C, a stored position of 2 gives B; a position of 0 or 4 falls through
    // to the program's choice.
    if (storedPosition >= 1 && storedPosition <= printers.size())
        return printers.at(int(storedPosition - 1));
    if (!programChoice.isEmpty() && printers.contains(programChoice))
        return programChoice;
    return systemDefault;
}

bool setUp(QPrinter& printer, const QString& name) {
    if (name.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    if (!printer.isValid())
        return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (!info.isNull())
        printer.setPageSize(info.defaultPageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);
    // With full page off, the layout keeps the printer's margins and the painter origin is the
    // corner of the printable area; a page height of zero counts as failure.
    return printer.pageLayout().fullRectPoints().height() > 0;
}

void drawOn(QPrinter& printer, const QList<CardItem>& items) {
    QPainter painter(&printer);
    drawCard(painter, QPointF(0, 0), printer.resolution(), items);
}

bool savePdf(const QString& fileName, const QPageLayout& layout, const QList<CardItem>& items) {
    auto target = PageTarget::toPdf(fileName, QStringLiteral("Startkort"), layout);
    if (!target->begin())
        return false;
    drawCard(target->painter(), target->area().topLeft(), target->dpi(), items);
    return target->finish();
}

QPageLayout pageLayoutOf(const QString& name) {
    QPrinter printer(QPrinter::HighResolution);
    if (setUp(printer, name))
        return printer.pageLayout();
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace StartCardPrint
