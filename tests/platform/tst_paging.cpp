/*
 * Draws through PageTarget onto a PDF file, onto preview images and onto a printer queue of a
 * private CUPS server, then reads back page counts, text and ink. A target is used in the order
 * begin, drawing on painter(), newPage for each further page, then finish, or abort to throw the
 * output away. The CUPS server is started once in initTestCase, and the printer slot runs its
 * checks only when it came up.
 */
#include "platform/widgets/paging.h"
#include "platform/widgets/printerchoice.h"
#include "platform/widgets/twips.h"
#include "support/cupsserver.h"
#include "support/pdftext.h"
#include "support/realparts.h"
#include "support/testenvironment.h"

#include <QtTest>

// The shared paged paint target: PDF, preview pictures and a real printer queue.
class TestPaging : public QObject {
    Q_OBJECT
    CupsServer m_cups;
    // Set by initTestCase from the server's start; the printer slot goes no further when it is
    // false.
    bool m_cupsUp = false;

    // Page one's text is indented 567 twips (about 1 cm) from the area's left edge, and page two's
    // is aligned to the right edge. A failing QVERIFY here returns only from this helper, so the
    // caller's checks after the call still run.
    static void drawTwoPages(PageTarget& target) {
        QVERIFY(target.begin());
        QPainter& p = target.painter();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        drawTextTop(p, target.area().topLeft() + QPointF(target.fromTwips(567), 0),
                    QStringLiteral("Första sidan åäö"));
        QVERIFY(target.newPage());
        drawTextTopRight(p, target.area().right(), target.area().top(),
                         QStringLiteral("Andra sidan"));
        QVERIFY(target.finish());
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        // CUPS reads its server once per process: the private one must be up before any
        // printer is looked at.
        m_cupsUp = m_cups.start();
        if (!m_cupsUp)
            qWarning("%s", qPrintable(m_cups.errorString()));
    }

    void twipsConvertAtTheDeviceResolution() {
        // Twips are 1440 to the inch: 1440 twips at 1200 dpi are 1200 device units, 567 at 72 dpi
        // are 567 × 72 / 1440 = 28.35, and 600 units at 1200 dpi are 720 twips.
        QCOMPARE(Twips::toDevice(1440, 1200), 1200.0);
        QCOMPARE(Twips::toDevice(567, 72), 28.35);
        QCOMPARE(Twips::fromDevice(600, 1200), 720.0);
    }

    void pdfHasItsPagesAndText() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("två.pdf"));
        auto target = PageTarget::toPdf(file, QStringLiteral("Prov"));
        QCOMPARE(target->kind(), PageTarget::Kind::Pdf);
        QCOMPARE(target->area().topLeft(), QPointF(0, 0));
        // 210 mm is 210 / 25.4 × 1440 ≈ 11906 twips; a small margin absorbs rounding.
        QVERIFY(qAbs(target->toTwips(target->area().width()) - 11906) < 10); // A4 210 mm
        drawTwoPages(*target);
        QCOMPARE(target->pageCount(), 2);
        QCOMPARE(pdfPageCount(file), 2);
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Första sidan åäö")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Andra sidan")));
    }

    void abortedPdfLeavesNoFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("avbruten.pdf"));
        {
            auto target = PageTarget::toPdf(file, QStringLiteral("Prov"));
            QVERIFY(target->begin());
            drawTextTop(target->painter(), QPointF(0, 0), QStringLiteral("x"));
            target->abort();
        }
        // Checked after the block has destroyed the target, so neither the abort nor the
        // destructor left a file.
        QVERIFY(!QFile::exists(file));
    }

    void previewTextTopIsAtTheGivenY() {
        auto target = PageTarget::toPreview(100);
        QVERIFY(target->begin());
        QPainter& p = target->painter();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
        const double top = 300;
        drawTextTop(p, QPointF(50, top), QStringLiteral("HHHH"));
        const QFontMetricsF m(p.font(), p.device());
        QVERIFY(target->finish());
        QCOMPARE(target->previewPages().size(), 1);
        const QImage page = target->previewPages().first();
        // At 100 dpi an A4 width of 210 mm is 210 / 25.4 × 100 ≈ 827 pixels.
        QVERIFY(qAbs(page.width() - 210 / 25.4 * 100) < 2);
        // The first inked row lies between the top and the baseline, never above the top.
        int firstInk = -1;
        // Rows are scanned from the top across columns 40 to 399; the break leaves only the inner
        // loop, and the outer condition then stops at the first inked row.
        for (int y = 0; y < page.height() && firstInk < 0; ++y)
            for (int x = 40; x < 400; ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    firstInk = y;
                    break;
                }
        QVERIFY(firstInk >= top);
        QVERIFY(firstInk < top + m.ascent());
    }

    void printerJobArrivesAsPdf() {
        if (!m_cupsUp)
            VIZA_MISSING_PART(QStringLiteral("no private cupsd: ") + m_cups.errorString());
        QCOMPARE(PrinterChoice::currentName(), m_cups.queueName());
        PrinterChoice::setChosenName(QStringLiteral("finns-inte"));
        // A chosen printer that does not exist falls back to the server's own queue, as with no
        // choice at all.
        QCOMPARE(PrinterChoice::currentName(), m_cups.queueName()); // a vanished choice
        // The choice is cleared so later printing uses the current default queue.
        PrinterChoice::setChosenName(QString());
        m_cups.markOutput();
        auto target = PageTarget::toPrinter(QStringLiteral("Provutskrift"));
        QVERIFY(target);
        QCOMPARE(target->kind(), PageTarget::Kind::Printer);
        QVERIFY(target->area().width() > 0 &&
                target->area().width() <= target->paperSize().width());
        drawTwoPages(*target);
        // The job's two pages must arrive through the queue as a PDF with both pages' text, in
        // either order of reading.
        const QString pdf = m_cups.waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "cups-pdf wrote no file");
        QCOMPARE(pdfPageCount(pdf), 2);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Andra sidan")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Första sidan åäö")));
    }
};

VIZA_TEST_MAIN(TestPaging)
#include "tst_paging.moc"
