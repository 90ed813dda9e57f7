/*
 * Prints a start card for the current trail. printerName chooses among the stored printer, the
 * available printers, the chosen printer and the default printer. prints reads the layout file
 * from the folder, writing the default file first when none exists, and lays out the card. print
 * opens a page on the named printer, draws the items at the printable area's top-left, and
 * finishes the job.
 */
#include "cards/startcardjob.h"

#include "cardlayout/startkortfile.h"
#include "cards/carddrawing.h"
#include "cards/startcardprint.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/widgets/paging.h"
#include "platform/widgets/printerchoice.h"
#include "trails/trailsettings.h"

#include <QFileInfo>
#include <QPrinterInfo>

StartCardJob::StartCardJob(Exchange& exchange, Prompts& prompts, SettingsStore& settings,
                           const TrailSettings& info)
    : m_exchange(exchange), m_prompts(prompts), m_settings(settings), m_info(info) {}

QString StartCardJob::printerName() const {
    return StartCardPrint::printerName(
        TrailSettings::storedPrinter(m_settings, int(m_exchange.trailId)),
        QPrinterInfo::availablePrinterNames(), PrinterChoice::chosenName(),
        QPrinterInfo::defaultPrinterName());
}

std::optional<QList<CardItem>> StartCardJob::prints(const CardContent& card,
                                                    const QString& folder) {
    const QString path = StartkortFile::pathIn(folder);
    // A default file is written only when none exists; an existing one is never replaced. The
    // result of writeDefault is not used: existence is checked again instead.
    if (!QFileInfo::exists(path)) {
        m_exchange.SaveLog(QStringLiteral("Skapar ny STARTKORT.INI fil '") + path +
                           QStringLiteral("' [JaktMain.subSkrivKort]"));
        StartkortFile::writeDefault(path, m_info.txtWWW);
        if (!QFileInfo::exists(path)) {
            m_prompts.message(QStringLiteral("Kunde inte skapa filen '") + path +
                                  QStringLiteral("'"),
                              QStringLiteral("Vovize Viza"), PromptIcon::None, PromptButtons::OK);
            return std::nullopt;
        }
    }
    // A file that cannot be opened reads as no lines, which gives a card with no prints.
    return layoutCard(StartkortFile::readLines(path).value_or(QStringList()), card);
}

bool StartCardJob::print(const CardContent& card, const QString& folder) {
    auto target =
        PageTarget::toNamedPrinter(QStringLiteral("Startkort ") + card.startNr, printerName());
    // No target, or a paper height of zero, counts as no printer.
    if (!target || target->paperSize().height() <= 0) {
        showMessage(&m_prompts, QStringLiteral("Du måste välja en standardskrivare!"),
                    QStringLiteral("Vovize Viza Utskrifter"), PromptIcon::Exclamation);
        return false;
    }
    const auto items = prints(card, folder);
    // A failed layout returns without a further message, since prints has already shown one. A
    // failed begin also returns false without a message.
    if (!items || !target->begin())
        return false;
    drawCard(target->painter(), target->area().topLeft(), target->dpi(), *items);
    // The outcome of the job is what finish reports.
    return target->finish();
}
