// Score entry: the point fields and the total, their cleaning and limits, the total and
// tie-break, and the score transaction.
#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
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
    r.AntStat = int(AntStat);
    return r;
}

bool JaktMain::limitAccepted(const QString& text) {
    m_prompts.beep();
    return m_prompts.message(text, kScoreTitle, PromptIcon::Information, PromptButtons::OKCancel) ==
           PromptAnswer::OK;
}

void JaktMain::Sum_GotFocus(int Index) {
    QLineEdit* field = Sum[size_t(Index)];
    setFocusColor(field);
    field->selectAll();
}

void JaktMain::Sum_KeyPress(int Index, int& KeyAscii) {
    T = KeyAscii;
    if (KeyAscii == 13) {
        Sum[size_t(Index)]->deselect();
        const int F = trailRules().fieldsInUse();
        if (Index < F) {
            if (Index + 1 < F)
                SetFocus(Sum[size_t(Index + 1)]);
            else
                SetFocus(Sum[size_t(IndexSkilje)]);
        } else {
            SetFocus(SumTot);
        }
    } else if (KeyAscii == 27) {
        subEsc();
    }
}

void JaktMain::Sum_LostFocus(int Index) {
    Exchange& x = *m_exchange;
    if (x.db().fncCheckNr(Txt1->text(), x.lStigID) == 0)
        return; // not (yet) in this computer's database: nothing to check or save
    QLineEdit* field = Sum[size_t(Index)];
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
        if (SumTot->isEnabled())
            SetFocus(SumTot);
        SetFocus(Picture1);
        bUpd = false;
        return;
    }
    QStringList points;
    for (long i = 0; i < IndexSkilje; ++i)
        points << Sum[size_t(i)]->text();
    const Totals t = computeTotals(points, lMaxPointsStation);
    Sum[size_t(IndexSkilje)]->setText(NumText(t.tieBreak));
    SumTot->setText(NumText(t.total));
    bUpd = false;
}

void JaktMain::Sum_Change(int Index) {
    (void)Index;
    fncChkChange();
}

void JaktMain::SumTot_KeyPress(int& KeyAscii) {
    T = KeyAscii;
    if (KeyAscii == 27) {
        subEsc();
        return;
    }
    if (KeyAscii == 13)
        SetFocus(Picture1);
    double sum = 0;
    for (long i = 0; i <= IndexSkilje; ++i)
        sum += Val(Sum[size_t(i)]->text());
    if (sum > 0 &&
        m_prompts.message(deletePointsQuestion(), QStringLiteral("Varning!"), PromptIcon::Question,
                          PromptButtons::YesNo) == PromptAnswer::Yes) {
        for (long i = 0; i <= IndexSkilje; ++i)
            Sum[size_t(i)]->clear();
    }
}

void JaktMain::SumTot_LostFocus() {
    const long H = trailRules().highestTotal();
    bInputOK = true;
    m_limitCancelled = false;
    QLineEdit* skilje = Sum[size_t(IndexSkilje)];
    const TotalEntry entry = parseTotalEntry(SumTot->text());
    if (entry.hasTieBreak) {
        long s = entry.tieBreak;
        if (s > lMaxPointsSkilje) {
            if (!limitAccepted(tieBreakLimitMessage(lMaxPointsSkilje))) {
                SetFocus(SumTot);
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
            SetFocus(SumTot);
            skilje->clear();
            bInputOK = false;
            m_limitCancelled = true;
            return;
        }
        t = H;
    }
    if (t != 0) {
        SumTot->setText(NumText(t));
    } else {
        SumTot->clear();
        skilje->clear();
    }
    Exchange& x = *m_exchange;
    if (x.db().fncCheckNr(Txt1->text(), x.lStigID) != 0) {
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

void JaktMain::SumTot_Change() {
    fncChkChange();
}

void JaktMain::SaveScore() {
    if (Val(Txt1->text()) < 1)
        return;
    Exchange& x = *m_exchange;
    ScoreCard card;
    card.startNr = Txt1->text();
    for (long i = 0; i < IndexSkilje; ++i)
        card.pointFields << Sum[size_t(i)]->text();
    card.tieBreak = Sum[size_t(IndexSkilje)]->text();
    card.sumTot = SumTot->text();
    const DropResult r = dropTransaction(
        x,
        scoreTransFields(card, x.lStigID, TrailRules::forType(m_info.stigtyp(), int(AntStat)),
                         timeNow()),
        QStringLiteral("Kunde inte skapa en unik temporär fil! StartNr:") + Txt1->text() +
            QStringLiteral(" [SaveScore]"),
        QStringLiteral("[Combo1.KeyPress]"));
    if (r == DropResult::NoFileName || r == DropResult::WriteFailed)
        bInputOK = false;
    else
        m_savedWaiting = r == DropResult::Waiting;
}

void JaktMain::mPoang_Click() {
    if (Sum[0]->isVisible() && Sum[0]->isEnabled())
        SetFocus(Sum[0]);
}
