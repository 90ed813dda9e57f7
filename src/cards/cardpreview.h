#pragma once

#include "cardlayout/cardlayout.h"

#include <QDialog>
#include <memory>

class Prompts;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

// The start card of the shooter on the form as it will come out of the card printer, drawn by
// the same code as the printout; from here it is printed or saved as a PDF file, so a club can
// tune its layout file without wasting cards.
class CardPreview : public QDialog {
    Q_OBJECT
public:
    CardPreview(const QList<CardItem>& items, const QString& printerName, Prompts& prompts,
                QWidget* parent = nullptr);
    ~CardPreview() override;

    // Asks for a file name and writes the card there; false when cancelled or not written.
    bool onSavePdf();

    QPrintPreviewWidget* preview;
    QPushButton* printButton;
    QPushButton* pdfButton;
    QPushButton* closeButton;

signals:
    void printRequested();

private:
    QList<CardItem> m_items;
    QString m_printerName;
    Prompts& m_prompts;
    std::unique_ptr<QPrinter> m_printer;
};
