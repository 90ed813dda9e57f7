/*
 * Draws pages through one painter onto a printer, a PDF file or a list of preview images. A
 * factory sets the resolution, the paper size and the printable area in device units. After that,
 * begin, newPage and finish or abort drive the painter, and abort also removes a half-written PDF.
 * The text helpers measure against the painter's device.
 */
#include "platform/widgets/paging.h"

#include "platform/widgets/printerchoice.h"
#include "platform/widgets/twips.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>

// Holds the printer for Kind::Printer and the PDF writer for Kind::Pdf; a preview uses neither.
struct PageTarget::Device {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPdfWriter> pdf;
};

PageTarget::PageTarget(Kind kind) : m_kind(kind), m_device(std::make_unique<Device>()) {}

PageTarget::~PageTarget() {
    if (m_active)
        abort();
}

QPageLayout PageTarget::a4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

std::unique_ptr<PageTarget> PageTarget::toPrinter(const QString& documentName) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!PrinterChoice::apply(*printer))
        return nullptr;
    printer->setDocName(documentName);
    printer->setFullPage(false);
    std::unique_ptr<PageTarget> target(new PageTarget(Kind::Printer));
    target->m_dpi = printer->resolution();
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // With full page off, the painter's origin is the corner of the printable area, so the area
    // starts at 0,0.
    target->m_area = QRectF(QPointF(0, 0), page.size());
    target->m_paper = printer->paperRect(QPrinter::DevicePixel).size();
    target->m_device->printer = std::move(printer);
    return target;
}

std::unique_ptr<PageTarget> PageTarget::toPdf(const QString& fileName, const QString& title,
                                              const QPageLayout& layout) {
    std::unique_ptr<PageTarget> target(new PageTarget(Kind::Pdf));
    auto pdf = std::make_unique<QPdfWriter>(fileName);
    pdf->setResolution(1200);
    pdf->setTitle(title);
    pdf->setCreator(QStringLiteral("Vovize Viza"));
    pdf->setPageLayout(layout);
    target->m_dpi = 1200;
    target->m_layout = layout;
    target->m_fileName = fileName;
    const QRectF paper = layout.fullRectPoints();
    // Points are 1/72 inch, so at 1200 dpi an A4 sheet of 595.3 x 841.9 points becomes about 9921
    // x 14031 device units.
    target->m_paper = QSizeF(paper.width() / 72.0 * 1200, paper.height() / 72.0 * 1200);
    const QRectF inner = layout.paintRectPoints();
    target->m_area = QRectF(0, 0, inner.width() / 72.0 * 1200, inner.height() / 72.0 * 1200);
    target->m_device->pdf = std::move(pdf);
    return target;
}

std::unique_ptr<PageTarget> PageTarget::toPreview(double dpi, const QPageLayout& layout) {
    std::unique_ptr<PageTarget> target(new PageTarget(Kind::Preview));
    target->m_dpi = dpi > 0 ? dpi : 96;
    target->m_layout = layout;
    const QRectF paper = layout.fullRectPoints();
    // At the fallback of 96 dpi, f is 4/3, so A4's 595.3 points give an image about 794 pixels
    // wide.
    const double f = target->m_dpi / 72.0;
    target->m_paper = QSizeF(paper.width() * f, paper.height() * f);
    const QRectF inner = layout.paintRectPoints();
    // The preview image is the whole sheet, so the area is offset by the margins: 72-point margins
    // at 96 dpi start drawing at 96,96.
    target->m_area =
        QRectF(inner.left() * f, inner.top() * f, inner.width() * f, inner.height() * f);
    return target;
}

double PageTarget::fromTwips(double twips) const {
    return Twips::toDevice(twips, m_dpi);
}

double PageTarget::toTwips(double units) const {
    return Twips::fromDevice(units, m_dpi);
}

void PageTarget::startImage() {
    QImage image(qMax(1, qRound(m_paper.width())), qMax(1, qRound(m_paper.height())),
                 QImage::Format_RGB32);
    // Dots per metre from dots per inch: 96 dpi gives qRound(96 / 0.0254) = 3780.
    const int dpm = qRound(m_dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    m_images.append(image);
    m_painter.begin(&m_images.last());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
}

bool PageTarget::begin() {
    if (m_active)
        return true;
    m_error.clear();
    bool ok = false;
    switch (m_kind) {
    case Kind::Printer:
        ok = m_painter.begin(m_device->printer.get());
        break;
    case Kind::Pdf:
        ok = m_painter.begin(m_device->pdf.get());
        break;
    case Kind::Preview:
        m_images.clear();
        startImage();
        ok = m_painter.isActive();
        break;
    }
    if (!ok) {
        m_error = m_kind == Kind::Pdf ? QStringLiteral("Kan inte skriva filen %1").arg(m_fileName)
                                      : QStringLiteral("Utskriften kunde inte startas");
        return false;
    }
    m_active = true;
    // Pages are counted from 1 because begin itself opens the first page.
    m_pages = 1;
    return true;
}

bool PageTarget::newPage() {
    if (!m_active)
        return false;
    bool ok = true;
    switch (m_kind) {
    case Kind::Printer:
        ok = m_device->printer->newPage();
        break;
    case Kind::Pdf:
        ok = m_device->pdf->newPage();
        break;
    case Kind::Preview: {
        // A painter begun again has the default font and pen, so the current ones are carried over
        // to keep the text style across pages.
        const QFont font = m_painter.font();
        const QPen pen = m_painter.pen();
        // The painter ends before startImage appends again, because an append can move the images
        // in the list while the painter holds the address of the last one.
        m_painter.end();
        startImage();
        m_painter.setFont(font);
        m_painter.setPen(pen);
        break;
    }
    }
    if (ok)
        ++m_pages;
    return ok;
}

bool PageTarget::finish() {
    if (!m_active)
        return false;
    // Cleared before ending, so a failing end still leaves the target inactive and the destructor
    // does not abort it.
    m_active = false;
    return m_painter.end();
}

void PageTarget::abort() {
    if (!m_active)
        return;
    m_active = false;
    switch (m_kind) {
    case Kind::Printer:
        m_device->printer->abort();
        m_painter.end();
        break;
    case Kind::Pdf:
        m_painter.end();
        m_device->pdf.reset(); // closes the file before it is removed
        QFile::remove(m_fileName);
        break;
    case Kind::Preview:
        m_painter.end();
        break;
    }
}

double textWidth(const QPainter& painter, const QString& text) {
    // Metrics taken on the painter's device give widths in its units, such as the PDF's 1200 dpi,
    // not the screen's.
    return QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
}

double lineHeight(const QPainter& painter) {
    return QFontMetricsF(painter.font(), painter.device()).height();
}

void drawTextTop(QPainter& painter, const QPointF& topLeft, const QString& text) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    // drawText takes a baseline point, so adding the ascent puts the top of the text at topLeft.y.
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void drawTextTopRight(QPainter& painter, double right, double top, const QString& text) {
    drawTextTop(painter, QPointF(right - textWidth(painter, text), top), text);
}

void drawTextTopCentred(QPainter& painter, double centreX, double top, const QString& text) {
    drawTextTop(painter, QPointF(centreX - textWidth(painter, text) / 2, top), text);
}
