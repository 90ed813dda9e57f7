/*
 * A dialog holding a print preview bound to its own high-resolution QPrinter. Each repaint of the
 * preview draws the stored items through StartCardPrint::drawOn. The Print button only emits
 * printRequested and closes the dialog as accepted; the printing itself is left to whoever
 * listens. The PDF button asks for a file and writes the items with the preview's page layout.
 */
#include "cards/cardpreview.h"

#include "cards/carddrawing.h"
#include "cards/startcardprint.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CardPreview::CardPreview(const QList<CardItem>& items, const QString& printerName, Prompts& prompts,
                         QWidget* parent)
    : QDialog(parent), m_items(items), m_printerName(printerName), m_prompts(prompts),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("CardPreview"));
    setWindowTitle(QStringLiteral("Förhandsgranska startkort"));
    // The printer keeps its setup for the named printer, or falls back to PDF output.
    if (!StartCardPrint::setUp(*m_printer, printerName)) {
        // No printer: the card on a sheet of A4, as the PDF is written.
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setPageLayout(StartCardPrint::pageLayoutOf(QString()));
    }

    preview = new QPrintPreviewWidget(m_printer.get(), this);
    preview->setObjectName(QStringLiteral("preview"));
    connect(preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { StartCardPrint::drawOn(*printer, m_items); });

    printButton = new QPushButton(QStringLiteral("Skriv ut"), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    // With no printer name only the PDF path is offered.
    printButton->setEnabled(!printerName.isEmpty());
    pdfButton = new QPushButton(QStringLiteral("Spara som PDF..."), this);
    pdfButton->setObjectName(QStringLiteral("cmdPdf"));
    closeButton = new QPushButton(QStringLiteral("Stäng"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    connect(printButton, &QPushButton::clicked, this, [this] {
        emit printRequested();
        accept();
    });
    connect(pdfButton, &QPushButton::clicked, this, [this] { onSavePdf(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(pdfButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
    const QRect screen =
        (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Capped at 700 by 800 or 90% of the available screen. On a 1366 by 768 screen this gives 700
    // by 691.
    resize(qMin(700, screen.width() * 9 / 10), qMin(800, screen.height() * 9 / 10));
    preview->fitInView();
}

CardPreview::~CardPreview() = default;

bool CardPreview::onSavePdf() {
    QString file = m_prompts.saveFileName(QStringLiteral("Spara startkort som PDF"),
                                          QDir::homePath(), QStringLiteral("PDF-filer (*.pdf)"));
    if (file.isEmpty())
        return false;
    // ".pdf" is added only when missing, in any case, so "kort.PDF" is kept as it is.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // Any answer but Yes stops without writing.
    if (QFileInfo::exists(file) &&
        m_prompts.message(QStringLiteral("Filen finns redan och kommer att skrivas över! ") +
                              QStringLiteral("Vill du fortsätta?"),
                          QStringLiteral("Spara som PDF"), PromptIcon::Exclamation,
                          PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    // Uses the preview's page layout, so the PDF matches what was shown.
    if (!StartCardPrint::savePdf(file, m_printer->pageLayout(), m_items)) {
        showMessage(&m_prompts,
                    QStringLiteral("Kunde inte skapa filen '") + file + QStringLiteral("'"),
                    QStringLiteral("Vovize Viza Utskrifter"), PromptIcon::Exclamation);
        return false;
    }
    return true;
}
