// Score entry: the point fields and the total, their cleaning and limits, the total and
// tie-break, and the score transaction.
#include "data/clsdb.h"
#include "desk/jaktmain.h"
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

TrailRules JaktMain::trailRules() const {
    TrailRules r;
    r.IndexSkilje = int(IndexSkilje);
    r.lMaxPointsStation = lMaxPointsStation;
    r.lMaxPointsSkilje = lMaxPointsSkilje;
    r.stationCount = int(m_stationCount);
    return r;
}

bool JaktMain::limitAccepted(const QString& text) {
    m_prompts.beep();
    return m_prompts.message(text, kScoreTitle, PromptIcon::Information, PromptButtons::OKCancel) ==
           PromptAnswer::OK;
}

void JaktMain::onPointFocusIn(int Index) {
    QLineEdit* field = pointEdits[size_t(Index)];
    setFocusColor(field);
    field->selectAll();
}

void JaktMain::onPointKey(int Index, int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Return) {
        pointEdits[size_t(Index)]->deselect();
        const int F = trailRules().fieldsInUse();
        if (Index < F) {
            if (Index + 1 < F)
                SetFocus(pointEdits[size_t(Index + 1)]);
            else
                SetFocus(pointEdits[size_t(IndexSkilje)]);
        } else {
            SetFocus(totalEdit);
        }
    } else if (keyCode == Qt::Key_Escape) {
        onEscape();
    }
}

void JaktMain::onPointFocusOut(int Index) {
    Exchange& x = *m_exchange;
    if (x.db().checkStartNumber(startNumberEdit->text(), x.lStigID) == 0)
        return; // not (yet) in this computer's database: nothing to check or save
    QLineEdit* field = pointEdits[size_t(Index)];
    bUpd = true;
    setNormalColor(field);
    const bool tieBreak = Index == IndexSkilje;
    const CleanedPoint cleaned = cleanPointText(field->text(), tieBreak);
    field->setText(cleaned.text);
    const long maximum = tieBreak ? lMaxPointsSkilje : lMaxPointsStation;
    if (cleaned.value > maximum) {
        if (!limitAccepted(pointLimitMessage(maximum))) {
            field->clear();
            SetFocus(field);
            bUpd = false;
            return;
        }
        field->setText(NumText(maximum));
    }
    if (tieBreak) {
        // Through the total, whose leave handling checks and saves the card.
        if (totalEdit->isEnabled())
            SetFocus(totalEdit);
        SetFocus(focusParking);
        bUpd = false;
        return;
    }
    QStringList points;
    for (long i = 0; i < IndexSkilje; ++i)
        points << pointEdits[size_t(i)]->text();
    const Totals t = computeTotals(points, lMaxPointsStation);
    pointEdits[size_t(IndexSkilje)]->setText(NumText(t.tieBreak));
    totalEdit->setText(NumText(t.total));
    bUpd = false;
}

void JaktMain::onPointEdited(int Index) {
    (void)Index;
    checkCardChange();
}

void JaktMain::onTotalKey(int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Escape) {
        onEscape();
        return;
    }
    if (keyCode == Qt::Key_Return)
        SetFocus(focusParking);
    double sum = 0;
    for (long i = 0; i <= IndexSkilje; ++i)
        sum += fieldNumber(pointEdits[size_t(i)]);
    if (sum > 0 &&
        m_prompts.message(deletePointsQuestion(), QStringLiteral("Varning!"), PromptIcon::Question,
                          PromptButtons::YesNo) == PromptAnswer::Yes) {
        for (long i = 0; i <= IndexSkilje; ++i)
            pointEdits[size_t(i)]->clear();
    }
}

void JaktMain::onTotalFocusOut() {
    const long H = trailRules().highestTotal();
    bInputOK = true;
    m_limitCancelled = false;
    QLineEdit* skilje = pointEdits[size_t(IndexSkilje)];
    const TotalEntry entry = parseTotalEntry(totalEdit->text());
    if (entry.hasTieBreak) {
        long s = entry.tieBreak;
        if (s > lMaxPointsSkilje) {
            if (!limitAccepted(tieBreakLimitMessage(lMaxPointsSkilje))) {
                SetFocus(totalEdit);
                bInputOK = false;
                m_limitCancelled = true;
                return;
            }
            s = lMaxPointsSkilje;
        }
        skilje->setText(NumText(s));
    }
    long t = entry.total;
    if (t > H) {
        if (!limitAccepted(totalLimitMessage(H))) {
            SetFocus(totalEdit);
            skilje->clear();
            bInputOK = false;
            m_limitCancelled = true;
            return;
        }
        t = H;
    }
    if (t != 0) {
        totalEdit->setText(NumText(t));
    } else {
        totalEdit->clear();
        skilje->clear();
    }
    Exchange& x = *m_exchange;
    if (x.db().checkStartNumber(startNumberEdit->text(), x.lStigID) != 0) {
        SaveScore();
        if (!bInputOK) {
            setCardMarker(true); // the scores were written nowhere
            return;
        }
        SaveCard();
        SaveHunter(false, false, false);
        bUpd = false;
    }
}

void JaktMain::onTotalEdited() {
    checkCardChange();
}

void JaktMain::SaveScore() {
    if (fieldNumber(startNumberEdit) < 1)
        return;
    Exchange& x = *m_exchange;
    ScoreCard card;
    card.startNr = startNumberEdit->text();
    for (long i = 0; i < IndexSkilje; ++i)
        card.pointFields << pointEdits[size_t(i)]->text();
    card.tieBreak = pointEdits[size_t(IndexSkilje)]->text();
    card.sumTot = totalEdit->text();
    const DropResult r = dropTransaction(
        x,
        scoreTransFields(card, x.lStigID,
                         TrailRules::forType(m_info.stigtyp(), int(m_stationCount)), timeNow()),
        QStringLiteral("Kunde inte skapa en unik temporär fil! StartNr:") +
            startNumberEdit->text() + QStringLiteral(" [SaveScore]"),
        QStringLiteral("[Combo1.KeyPress]"));
    if (r == DropResult::NoFileName || r == DropResult::WriteFailed)
        bInputOK = false;
    else
        m_savedWaiting = r == DropResult::Waiting;
}

void JaktMain::onEnterPoints() {
    if (pointEdits[0]->isVisible() && pointEdits[0]->isEnabled())
        SetFocus(pointEdits[0]);
}
