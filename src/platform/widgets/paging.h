#pragma once

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <memory>

class QPaintDevice;

// A paged paint target: the one thing printouts (result lists, start cards) draw on, whether
// the pages go to the printer, into a PDF file or into preview pictures. The drawing code sees
// a QPainter, the printable area in device units and the device's resolution; it converts its
// twips with fromTwips and calls newPage between pages and finish (or abort) at the end.
//
//     auto target = PageTarget::toPrinter("Placeringar Öppen");
//     if (!target) -> "Du måste välja en standardskrivare!"
//     if (!target->begin()) -> target->errorString()
//     drawTextTop(target->painter(), {target->fromTwips(567), 0}, "Sida 1 av 2");
//     target->newPage(); ... target->finish();
class PageTarget {
public:
    enum class Kind { Printer, Pdf, Preview };

    // The program's printer (PrinterChoice), at its own paper and printable area; nullptr when
    // there is no printer. The document name is the job's title.
    static std::unique_ptr<PageTarget> toPrinter(const QString& documentName);
    // A PDF file; its printable area is the whole sheet. The file is replaced on finish and
    // removed on abort.
    static std::unique_ptr<PageTarget> toPdf(const QString& fileName, const QString& title,
                                             const QPageLayout& layout = a4());
    // Pictures of the pages at the given resolution (dots per inch), white, one per page.
    static std::unique_ptr<PageTarget> toPreview(double dpi, const QPageLayout& layout = a4());
    // A4 portrait without margins.
    static QPageLayout a4();

    ~PageTarget(); // an unfinished job is aborted
    PageTarget(const PageTarget&) = delete;
    PageTarget& operator=(const PageTarget&) = delete;

    Kind kind() const { return m_kind; }

    // Starts the job and the first page. False when the device cannot be opened.
    bool begin();
    bool isActive() const { return m_active; }
    QPainter& painter() { return m_painter; }
    // Device units per inch.
    double dpi() const { return m_dpi; }
    // The printable area in device units and painter coordinates.
    QRectF area() const { return m_area; }
    // The sheet's size in device units (the printable area lies inside it).
    QSizeF paperSize() const { return m_paper; }
    double fromTwips(double twips) const;
    double toTwips(double units) const;

    // Ends the page and starts the next one.
    bool newPage();
    // Ends the job: the printer job is sent, the PDF written, the preview complete.
    bool finish();
    // Drops the job: nothing is printed, a PDF file is removed, preview pages are kept.
    void abort();

    int pageCount() const { return m_pages; }
    const QList<QImage>& previewPages() const { return m_images; }
    QString errorString() const { return m_error; }

private:
    struct Device;
    explicit PageTarget(Kind kind);
    void startImage();

    Kind m_kind;
    std::unique_ptr<Device> m_device;
    QPainter m_painter;
    double m_dpi = 0;
    QRectF m_area;
    QSizeF m_paper;
    QPageLayout m_layout;
    QString m_fileName;
    QList<QImage> m_images;
    int m_pages = 0;
    bool m_active = false;
    QString m_error;
};

// Draws a line of text whose top edge (not its baseline) is at topLeft, in the painter's font.
void drawTextTop(QPainter& painter, const QPointF& topLeft, const QString& text);
// The same, right-aligned so that the text ends at right.
void drawTextTopRight(QPainter& painter, double right, double top, const QString& text);
// The same, centred on centreX.
void drawTextTopCentred(QPainter& painter, double centreX, double top, const QString& text);
// Width and line height of a text in the painter's font on its device.
double textWidth(const QPainter& painter, const QString& text);
double lineHeight(const QPainter& painter);
