/*
 * Reads shooter rows from the Viza table into HunterRow values and writes change files through
 * Exchange. The fetch functions run a select through CompetitionDatabase, and firstRow turns the
 * first record of the returned snapshot into a HunterRow, or nothing when the snapshot is missing,
 * not open or empty. dropTransaction asks Exchange for a ".trans" file name, has Exchange write
 * the fields into it, and maps the outcome onto DropResult. nextTrail and timeCaption are small
 * helpers for the card's trail switch and time display.
 */
#include "shooters/hunterstore.h"

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"

namespace {

QString text(const Snapshot& s, const QString& column) {
    return s.value(0, column).toString();
}

// Every column is read from record 0 of the snapshot. points gets one entry per column P1 up to
// P<indexSkilje>, so indexSkilje 3 reads P1, P2 and P3, and 0 or less leaves it empty.
HunterRow rowFrom(const Snapshot& s, int indexSkilje) {
    HunterRow r;
    r.id = s.value(0, QStringLiteral("ID")).toLongLong();
    r.startNr = s.value(0, QStringLiteral("StartNr")).toLongLong();
    r.klass = s.value(0, QStringLiteral("Klass")).toLongLong();
    r.namn = text(s, QStringLiteral("Namn"));
    r.adress = text(s, QStringLiteral("Adress"));
    r.postnummer = text(s, QStringLiteral("Postnummer"));
    r.telefon = text(s, QStringLiteral("Telefon"));
    r.jaktklubb = text(s, QStringLiteral("Jaktklubb"));
    r.ptotalt = text(s, QStringLiteral("Ptotalt"));
    for (int i = 1; i <= indexSkilje; ++i)
        r.points << text(s, QStringLiteral("P") + QString::number(i));
    r.pskilje = text(s, QStringLiteral("Pskilje"));
    // The times are kept as raw values so that timeCaption can tell a Null column from a text.
    r.tidIn = s.value(0, QStringLiteral("TidIn"));
    r.tidUt = s.value(0, QStringLiteral("TidUt"));
    return r;
}

// The snapshot is owned here and freed on return. Only its first record is used, even when several
// rows match.
std::optional<HunterRow> firstRow(std::unique_ptr<Snapshot> s, int indexSkilje) {
    if (!s || !s->isOpen() || s->recordCount() < 1)
        return std::nullopt;
    return rowFrom(*s, indexSkilje);
}

} // namespace

DropResult dropTransaction(Exchange& exchange, const QStringList& fields, const QString& noNameLog,
                           const QString& writeFailTail) {
    const QString file = exchange.TempFile(QStringLiteral(".trans"));
    // An empty name means Exchange gave no drop file, so nothing is written.
    if (file.isEmpty()) {
        exchange.SaveLog(noNameLog);
        return DropResult::NoFileName;
    }
    const Exchange::DropOutcome out = exchange.dropFile(file, fields);
    // Only a failed write is shown to the operator. Waiting is not an error, but it is kept apart
    // from Written so the caller can tell that the change has not reached the share yet.
    if (out.state == Exchange::Drop::Failed) {
        // The error is written as "<number> (<description>)" both in the log and in the box.
        const QString what = NumText(out.error.number) + QStringLiteral(" (") +
                             out.error.description + QStringLiteral(")");
        exchange.SaveLog(QStringLiteral("Kunde inte skriva transaktion, fel ") + what +
                         QStringLiteral(" ") + writeFailTail);
        showMessage(&exchange.prompts(),
                    QStringLiteral("Ändringen kunde inte sparas, fel ") + what +
                        QStringLiteral(".\nKortet är inte sparat."),
                    QStringLiteral("Vovize Viza"), PromptIcon::Critical);
        return DropResult::WriteFailed;
    }
    return out.state == Exchange::Drop::Waiting ? DropResult::Waiting : DropResult::Written;
}

std::optional<HunterRow> fetchHunter(CompetitionDatabase& db, long startNr, long trailId,
                                     int indexSkilje) {
    // Start numbers below 1 give nothing, and the database is not asked.
    if (startNr < 1)
        return std::nullopt;
    return firstRow(db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE StartNr=? AND StigID=?"),
                                  {qlonglong(startNr), qlonglong(trailId)}),
                    indexSkilje);
}

std::optional<HunterRow> fetchHunterById(CompetitionDatabase& db, long id, int indexSkilje) {
    return firstRow(db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE ID=?"), {qlonglong(id)}),
                    indexSkilje);
}

std::optional<HunterRow> fetchTrailCard(CompetitionDatabase& db, long startNr, long trailId,
                                        int indexSkilje) {
    // Unlike fetchHunter, this writes the trail into the statement text with NumText and binds
    // only the start number.
    return firstRow(db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE StartNr=? AND StigID=") +
                                      NumText(trailId),
                                  {QVariant::fromValue<qlonglong>(startNr)}),
                    indexSkilje);
}

// With trailCount 3, stig 2 gives 3 and stig 3 gives 1. A stig already above trailCount also gives
// 1.
long nextTrail(long stig, long trailCount) {
    const long next = stig + 1;
    return next > trailCount ? 1 : next;
}

QString timeCaption(const QVariant& tidIn, const QVariant& tidUt) {
    QString caption = QStringLiteral("-");
    // A missing check-in gives "-" even when a check-out is known. Check-in "08:15" with check-out
    // "10:40" gives "08:15 - 10:40". An empty check-in text with that check-out gives "- - 10:40",
    // because the caption keeps its "-".
    if (tidIn.isNull() || !tidIn.isValid())
        return caption;
    if (!tidIn.toString().isEmpty())
        caption = tidIn.toString();
    if (tidUt.isValid() && !tidUt.isNull() && !tidUt.toString().isEmpty())
        caption += QStringLiteral(" - ") + tidUt.toString();
    return caption;
}
