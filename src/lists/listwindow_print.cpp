// Printing, preview and PDF of the list window: one job per list, drawn by ListPrint on the
// printer, a preview picture or a PDF file.
#include "lists/listwindow.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "exchange/exchange.h"
#include "lists/listprint.h"
#include "lists/printpreview.h"
#include "lists/printprogress.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/widgets/paging.h"
#include "platform/widgets/printerchoice.h"
#include "results/listquery.h"
#include "settings/marginsdialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kNoPrinter = QStringLiteral("Du måste välja en standardskrivare!");

} // namespace

// Picks the heading from the kind of entry at the combo's current position. The three fixed kinds
// have their own text; a class leaves the switch and becomes "Placeringar " plus the combo's shown
// text.
QString ListWindow::listTitle() const {
    const int position = classCombo->currentIndex();
    switch (ListQuery::kindOf(position)) {
    case ListQuery::Kind::All:
        return QStringLiteral("Deltagare A - Ö");
    case ListQuery::Kind::OnTrail:
        return QStringLiteral("Skyttar kvar på banan");
    case ListQuery::Kind::Best:
        return QStringLiteral("Bästa skytt totalt");
    case ListQuery::Kind::Class:
        break;
    }
    return QStringLiteral("Placeringar ") + classCombo->currentText();
}

// Builds one list's job from the current SQL and the window's margin and font fields. It returns
// nullptr when there is no connection string, no SQL, no result or no rows, and every caller reads
// that as nothing to print.
std::unique_ptr<ListPrintJob> ListWindow::printJob() {
    Exchange& x = m_competition.exchange();
    if (x.cnstConn.isEmpty() || listSql.isEmpty())
        return nullptr;
    CompetitionDatabase db = x.db();
    const auto result = ListQuery::run(db, listSql);
    if (!result || result->recordCount() == 0)
        return nullptr;
    auto job = std::make_unique<ListPrintJob>();
    job->title = listTitle();
    job->club = m_competition.trailSettings().txtKlubb;
    job->trail = m_competition.trailSettings().trailName(x.trailId);
    job->web = m_competition.trailSettings().txtWWW;
    job->dateLine = PageLayout::dateLine(x.env().now());
    job->settings = PageLayout::fromTexts(marg->txtMargV->text(), marg->txtMargH->text(),
                                          marg->txtMargT->text(), marg->txtMargB->text(),
                                          marg->txtFontStrlR->text(), marg->txtFontStrlT->text());
    // One column choice gives both the printed columns and the skilje value used when the rows are
    // added.
    const ListColumns shown = columns();
    job->columns = ListRows::printColumns(shown);
    job->setRows(*result, shown.skilje);
    return job;
}

// Turns every print, preview, PDF, export and format control off or back on, in this window and in
// lpt. m_printing is the flag SkrivLista, onPrintAll and saveListPdf test to refuse a second job.
void ListWindow::setPrinting(bool on) {
    m_printing = on;
    for (QAction* a : {printCurrentAction, printAllAction, previewAction, viewPreviewAction,
                       savePdfAction, saveAllPdfAction, exportListAction, printFormatAction})
        a->setEnabled(!on);
    for (QPushButton* b : {printButton, printAllButton, lpt->printButton, lpt->formatButton})
        b->setEnabled(!on);
}

// Adds the finishing time to the caption, for example " senaste utskriftstid: 14:05".
void ListWindow::finishCaption() {
    setWindowTitle(listCaption() + QStringLiteral(" senaste utskriftstid: ") +
                   m_competition.exchange().env().now().toString(QStringLiteral("HH:mm")));
}

void ListWindow::onPrint() {
    FHG = false;
    m_printingAll = false;
    SkrivLista();
}

void ListWindow::onPreviewList() {
    FHG = true;
    SkrivLista();
}

// Stops automatic display, then only opens the printer set-up dialog; nothing is printed here.
void ListWindow::onPrintList() {
    if (autoOn())
        setAutoDisplay(false);
    m_printingAll = false;
    PrinterChoice::setupDialog(this);
}

void ListWindow::onPrintAll() {
    if (m_printing)
        return;
    // Every class is printed only after a Yes; any other answer leaves the combo and the state as
    // they were.
    if (m_competition.prompts().message(
            QStringLiteral("Är du säker på att du vill skriva ut alla klasser?"),
            QStringLiteral("Bekräfta Utskrift"), PromptIcon::Question, PromptButtons::YesNo,
            2) != PromptAnswer::Yes)
        return;
    FHG = false;
    m_printingAll = true;
    // Cleared once before the series. SkrivLista clears it again for each list, so the test after
    // each list sees only that list's Avbryt.
    prtStat->Term = false;
    // Steps the combo through at most kClassCount positions and loads each class with
    // onClassChosen before printing it. The combo stays on the last class reached.
    for (int p = 0; p < ListQuery::kClassCount && p < classCombo->count(); ++p) {
        classCombo->setCurrentIndex(p);
        onClassChosen();
        SkrivLista();
        if (prtStat->Term)
            break; // "Avbryt" ends the whole series
    }
    m_printingAll = false;
}

// Prints or previews the current list, as FHG chooses; with FHG false a default printer is
// required. Every path past setPrinting(true) reaches setPrinting(false), so the controls always
// come back.
void ListWindow::SkrivLista() {
    // The printer callback runs processEvents, so a click can arrive while a job is drawing; this
    // returns instead of starting a second job.
    if (m_printing)
        return;
    if (autoOn())
        setAutoDisplay(false);
    Prompts& prompts = m_competition.prompts();
    if (!FHG && !PrinterChoice::available()) {
        showMessage(&prompts, kNoPrinter, QStringLiteral("Viza Utskrifter"),
                    PromptIcon::Exclamation);
        return;
    }
    lpt->pageLabel->clear();
    prtStat->Term = false;
    auto job = printJob();
    if (!job) {
        // In a print-all series a class with no rows is skipped without a message, so the series
        // goes on.
        if (!m_printingAll)
            showMessage(&prompts, QStringLiteral("Inget att skriva ut!"),
                        QStringLiteral("Skriv ut lista"), PromptIcon::Exclamation);
        return;
    }
    setPrinting(true);
    if (FHG) {
        // The page fills 0.8 of the screen's height.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double screenHeight = screen ? screen->availableGeometry().height() : 768;
        const QPageLayout layout = PageTarget::a4();
        const double inches = layout.fullRectPoints().height() / 72.0;
        // Pixels per inch chosen so the page fills 0.8 of the screen height. For a page 841.9
        // points tall (11.69 inches) and the 768 fallback, 0.8 × 768 / 11.69 ≈ 52.6.
        auto target = PageTarget::toPreview(0.8 * screenHeight / inches, layout);
        if (target->begin()) {
            // The preview callback only updates the page label and always returns true, so drawing
            // never stops early.
            ListPrint::draw(*target, *job, 1, [this](int n, int m) {
                lpt->pageLabel->setText(QStringLiteral("Sida ") + QString::number(n) +
                                        QStringLiteral(" av ") + QString::number(m));
                return true;
            });
            target->finish();
            // Only the first page is shown; value(0) gives an empty image when no page was drawn.
            lpt->setPage(target->previewPages().value(0));
            lpt->show();
            lpt->raise();
            lpt->activateWindow();
        }
    } else {
        auto target = PageTarget::toPrinter(job->title);
        if (!target) {
            showMessage(&prompts, kNoPrinter, QStringLiteral("Viza Utskrifter"),
                        PromptIcon::Exclamation);
        } else if (!target->begin()) {
            showMessage(&prompts, target->errorString(), QStringLiteral("Viza Utskrifter"),
                        PromptIcon::Exclamation);
        } else {
            prtStat->show();
            // Each page updates the status text, repaints and runs the event loop so an Avbryt
            // click is seen. Returning false stops drawing after the current page.
            ListPrint::draw(*target, *job, -1, [this](int n, int m) {
                prtStat->statusLabel->setText(
                    prtStat->Term ? QStringLiteral("Avbryter utskrift...")
                                  : QStringLiteral("Skriver ut sida ") + QString::number(n) +
                                        QStringLiteral(" av ") + QString::number(m));
                prtStat->repaint();
                QCoreApplication::processEvents();
                return !prtStat->Term;
            });
            // A cancelled job is aborted; only a job that was not cancelled is finished.
            if (prtStat->Term)
                target->abort();
            else
                target->finish();
            prtStat->hide();
        }
    }
    setPrinting(false);
    // Also runs after a printer that failed to begin, so the caption shows the time of the last
    // attempt.
    finishCaption();
}

// The PDF file to write, or nothing when the user cancels or keeps an existing file.
QString ListWindow::askPdfFile() {
    Prompts& prompts = m_competition.prompts();
    QString file = prompts.saveFileName(QStringLiteral("Spara som PDF"), QDir::homePath(),
                                        QStringLiteral("PDF-fil (*.pdf)"));
    if (file.isEmpty())
        return QString();
    // Adds ".pdf" unless the name already ends with it in any case: "lista" becomes "lista.pdf",
    // and "Lista.PDF" stays as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // Checked after the extension is added, so the warning is about the file that will really be
    // written.
    if (QFileInfo::exists(file) &&
        prompts.message(QStringLiteral("Filen finns redan och kommer att skrivas över! ") +
                            QStringLiteral("Vill du fortsätta?"),
                        QStringLiteral("Spara som PDF"), PromptIcon::Exclamation,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
        return QString();
    return file;
}

void ListWindow::onSavePdf() {
    const QString file = askPdfFile();
    if (!file.isEmpty())
        saveListPdf(file, false);
}

void ListWindow::onSaveAllPdf() {
    const QString file = askPdfFile();
    if (!file.isEmpty())
        saveListPdf(file, true);
}

// Collects one job per list first, then writes them all into one PDF. It returns false when a job
// is running, when no list has rows, or when the file cannot begin or finish.
bool ListWindow::saveListPdf(const QString& fileName, bool allClasses) {
    if (m_printing)
        return false;
    if (autoOn())
        setAutoDisplay(false);
    Prompts& prompts = m_competition.prompts();
    std::vector<std::unique_ptr<ListPrintJob>> jobs;
    if (allClasses) {
        // Walks the classes as onPrintAll does, but a class with no rows is simply left out.
        for (int p = 0; p < ListQuery::kClassCount && p < classCombo->count(); ++p) {
            classCombo->setCurrentIndex(p);
            onClassChosen();
            if (auto job = printJob())
                jobs.push_back(std::move(job));
        }
    } else if (auto job = printJob()) {
        jobs.push_back(std::move(job));
    }
    if (jobs.empty()) {
        showMessage(&prompts, QStringLiteral("Inget att skriva ut!"),
                    QStringLiteral("Skriv ut lista"), PromptIcon::Exclamation);
        return false;
    }
    setPrinting(true);
    // The whole document takes the first job's title.
    auto target = PageTarget::toPdf(fileName, jobs.front()->title);
    bool ok = target->begin();
    if (ok) {
        for (size_t j = 0; j < jobs.size(); ++j) {
            // Each list after the first starts on a new page.
            if (j > 0)
                target->newPage();
            ListPrint::draw(*target, *jobs[j]);
        }
        // The result of finish decides success, so a write error at the very end is still
        // reported.
        ok = target->finish();
    }
    // The controls come back before any error message, whichever way the writing went.
    setPrinting(false);
    if (!ok) {
        showMessage(&prompts, QStringLiteral("Kunde inte skriva filen ") + fileName,
                    QStringLiteral("Spara som PDF"), PromptIcon::Exclamation);
        return false;
    }
    finishCaption();
    return true;
}
