// Score entry: the point fields and the total, their cleaning and limits, the total and
// tie-break, and the score transaction.
#include "data/competitiondatabase.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"
#include "scoring/scorerules.h"
#include "shooters/hunterstore.h"
#include "shooters/transfields.h"

#include <QFrame>
#include <QLineEdit>

namespace {

const QString kScoreTitle = QStringLiteral("Poänginmatning");

} // namespace

// The limits come from this window's own fields; SaveScore builds its rules from the trail type
// instead.
TrailRules DeskWindow::trailRules() const {
    TrailRules r;
    r.tieBreakIndex = int(m_tieBreakIndex);
    r.maxPointsPerStation = m_maxPointsPerStation;
    r.maxTieBreakPoints = m_maxTieBreakPoints;
    r.stationCount = int(m_stationCount);
    return r;
}

// True only for OK; Cancel or any other answer rejects the value.
bool DeskWindow::limitAccepted(const QString& text) {
    m_prompts.beep();
    return m_prompts.message(text, kScoreTitle, PromptIcon::Information, PromptButtons::OKCancel) ==
           PromptAnswer::OK;
}

void DeskWindow::onPointFocusIn(int Index) {
    QLineEdit* field = pointEdits[size_t(Index)];
    setFocusColor(field);
    field->selectAll();
}

void DeskWindow::onPointKey(int Index, int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Return) {
        pointEdits[size_t(Index)]->deselect();
        // With F fields in use, Enter on the last one (F-1) moves to the tie-break field, and
        // Enter there or on any later field goes to the total.
        const int F = trailRules().fieldsInUse();
        if (Index < F) {
            if (Index + 1 < F)
                SetFocus(pointEdits[size_t(Index + 1)]);
            else
                SetFocus(pointEdits[size_t(m_tieBreakIndex)]);
        } else {
            SetFocus(totalEdit);
        }
    } else if (keyCode == Qt::Key_Escape) {
        onEscape();
    }
}

void DeskWindow::onPointFocusOut(int Index) {
    Exchange& x = *m_exchange;
    // The check is made per trail, so a number known only on another trail is not cleaned here.
    if (x.db().checkStartNumber(startNumberEdit->text(), x.trailId) == 0)
        return; // not (yet) in this computer's database: nothing to check or save
    QLineEdit* field = pointEdits[size_t(Index)];
    // Set while the text is rewritten, so cleaning does not mark the card as edited.
    m_fillingCard = true;
    setNormalColor(field);
    const bool tieBreak = Index == m_tieBreakIndex;
    const CleanedPoint cleaned = cleanPointText(field->text(), tieBreak);
    field->setText(cleaned.text);
    const long maximum = tieBreak ? m_maxTieBreakPoints : m_maxPointsPerStation;
    // OK clamps the value to the maximum; Cancel empties the field and keeps the focus in it.
    if (cleaned.value > maximum) {
        if (!limitAccepted(pointLimitMessage(maximum))) {
            field->clear();
            SetFocus(field);
            m_fillingCard = false;
            return;
        }
        field->setText(NumText(maximum));
    }
    if (tieBreak) {
        // Through the total, whose leave handling checks and saves the card.
        if (totalEdit->isEnabled())
            SetFocus(totalEdit);
        SetFocus(focusParking);
        m_fillingCard = false;
        return;
    }
    QStringList points;
    for (long i = 0; i < m_tieBreakIndex; ++i)
        points << pointEdits[size_t(i)]->text();
    // The tie-break and the total are recomputed from the fields before the tie-break index after
    // each station field is left.
    const Totals t = computeTotals(points, m_maxPointsPerStation);
    pointEdits[size_t(m_tieBreakIndex)]->setText(NumText(t.tieBreak));
    totalEdit->setText(NumText(t.total));
    m_fillingCard = false;
}

void DeskWindow::onPointEdited(int Index) {
    (void)Index;
    checkCardChange();
}

void DeskWindow::onTotalKey(int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Escape) {
        onEscape();
        return;
    }
    if (keyCode == Qt::Key_Return)
        SetFocus(focusParking);
    // The sum includes the tie-break field.
    double sum = 0;
    for (long i = 0; i <= m_tieBreakIndex; ++i)
        sum += fieldNumber(pointEdits[size_t(i)]);
    if (sum > 0 &&
        m_prompts.message(deletePointsQuestion(), QStringLiteral("Varning!"), PromptIcon::Question,
                          PromptButtons::YesNo) == PromptAnswer::Yes) {
        for (long i = 0; i <= m_tieBreakIndex; ++i)
            pointEdits[size_t(i)]->clear();
    }
}

void DeskWindow::onTotalFocusOut() {
    const long H = trailRules().highestTotal();
    // The flags start each visit as accepted and not cancelled; CheckUpdate reads both after
    // calling this.
    m_pointsAccepted = true;
    m_limitCancelled = false;
    QLineEdit* skilje = pointEdits[size_t(m_tieBreakIndex)];
    const TotalEntry entry = parseTotalEntry(totalEdit->text());
    // A tie-break typed with the total is placed in its own field, clamped when the maximum is
    // accepted.
    if (entry.hasTieBreak) {
        long s = entry.tieBreak;
        if (s > m_maxTieBreakPoints) {
            if (!limitAccepted(tieBreakLimitMessage(m_maxTieBreakPoints))) {
                SetFocus(totalEdit);
                m_pointsAccepted = false;
                m_limitCancelled = true;
                return;
            }
            s = m_maxTieBreakPoints;
        }
        skilje->setText(NumText(s));
    }
    long t = entry.total;
    // A refused total also empties the tie-break field, and the focus returns to the total for
    // correction.
    if (t > H) {
        if (!limitAccepted(totalLimitMessage(H))) {
            SetFocus(totalEdit);
            skilje->clear();
            m_pointsAccepted = false;
            m_limitCancelled = true;
            return;
        }
        t = H;
    }
    // A zero total empties both fields.
    if (t != 0) {
        totalEdit->setText(NumText(t));
    } else {
        totalEdit->clear();
        skilje->clear();
    }
    Exchange& x = *m_exchange;
    if (x.db().checkStartNumber(startNumberEdit->text(), x.trailId) != 0) {
        // The scores are written first; only if they were accepted is the card snapshotted and the
        // shooter saved.
        SaveScore();
        if (!m_pointsAccepted) {
            setCardMarker(true); // the scores were written nowhere
            return;
        }
        SaveCard();
        SaveHunter(false, false, false);
        m_fillingCard = false;
    }
}

void DeskWindow::onTotalEdited() {
    checkCardChange();
}

void DeskWindow::SaveScore() {
    if (fieldNumber(startNumberEdit) < 1)
        return;
    Exchange& x = *m_exchange;
    ScoreCard card;
    card.startNr = startNumberEdit->text();
    for (long i = 0; i < m_tieBreakIndex; ++i)
        card.pointFields << pointEdits[size_t(i)]->text();
    card.tieBreak = pointEdits[size_t(m_tieBreakIndex)]->text();
    card.sumTot = totalEdit->text();
    // The rules here come from the trail type and the station count, not from trailRules().
    const DropResult r = dropTransaction(
        x,
        scoreTransFields(card, x.trailId,
                         TrailRules::forType(m_info.stigtyp(), int(m_stationCount)), timeNow()),
        QStringLiteral("Kunde inte skapa en unik temporär fil! StartNr:") +
            startNumberEdit->text() + QStringLiteral(" [SaveScore]"),
        QStringLiteral("[Combo1.KeyPress]"));
    // A failed write clears m_pointsAccepted; any other result records whether the change is still
    // waiting in the outbox.
    if (r == DropResult::NoFileName || r == DropResult::WriteFailed)
        m_pointsAccepted = false;
    else
        m_savedWaiting = r == DropResult::Waiting;
}

void DeskWindow::onEnterPoints() {
    // The first point field takes the focus only if it is visible and enabled.
    if (pointEdits[0]->isVisible() && pointEdits[0]->isEnabled())
        SetFocus(pointEdits[0]);
}
