// The registration card: type-ahead from the resting place, the start-number field and its
// lookup across trails, the identity fields, loading, emptying and change tracking.
#include "data/clsdb.h"
#include "desk/cardevents.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "shooters/hunterstore.h"
#include "shooters/textrules.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const long kFocusColor = 0x60FFFF;
const long kUnsavedColor = 0x8080FF;

void paint(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    // Setting an equal palette still restyles the widget and its children: a long import
    // repaints the same marker thousands of times.
    if (pal.color(widget->backgroundRole()) == color && pal.color(QPalette::Base) == color)
        return;
    pal.setColor(widget->backgroundRole(), color);
    pal.setColor(QPalette::Base, color);
    widget->setPalette(pal);
}

bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 229 || c == 228 || c == 246 ||
           c == 197 || c == 196 || c == 214;
}

// Hands a typed character on to the field that now has the focus, as a key stroke.
void sendCharacter(QWidget* field, int KeyAscii) {
    const QString text{QChar(char16_t(KeyAscii))};
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

} // namespace

// --- Card helpers ---

void JaktMain::connectCardEvents() {
    if (!m_cardEvents)
        m_cardEvents = new CardEvents(*this);
}

void JaktMain::SetFocus(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    // Without the activation (a box is open or has just closed) the window system reports
    // nothing: the card runs the move itself.
    if (m_cardEvents)
        m_cardEvents->focusMoved(control);
}

void JaktMain::command(const std::function<void()>& handler) {
    if (m_cardEvents)
        m_cardEvents->handle(handler);
    else
        handler();
}

QLineEdit* JaktMain::cardText(int index) const {
    switch (index) {
    case 1:
        return Txt1;
    case 2:
        return Txt2;
    case 3:
        return Txt3;
    case 4:
        return Txt4;
    case 5:
        return Txt5;
    case 6:
        return Txt6;
    default:
        return nullptr;
    }
}

void JaktMain::setFocusColor(QWidget* field) {
    paint(field, bgrColor(kFocusColor));
}

void JaktMain::setNormalColor(QWidget* field) {
    paint(field, QApplication::palette().color(QPalette::HighlightedText));
}

void JaktMain::setCardMarker(bool edited) {
    paint(picUpdate,
          edited ? bgrColor(kUnsavedColor) : QApplication::palette().color(QPalette::Button));
}

bool JaktMain::cardEdited() const {
    return bgrValue(picUpdate->palette().color(picUpdate->backgroundRole())) == kUnsavedColor;
}

QString JaktMain::timeNow() const {
    return HHMM(m_env.now().time());
}

// --- Type-ahead ---

bool JaktMain::Form_KeyPreview(QWidget* receiver, QKeyEvent* event) {
    if (receiver != Picture1 || !m_cardEvents)
        return false; // type-ahead starts only from the picture the focus rests on
    int KeyAscii = CardEvents::keyAscii(event);
    if (KeyAscii == 0)
        return false;
    bool handled = false;
    m_cardEvents->handle([&] { handled = Form_KeyPress(KeyAscii); });
    return handled;
}

bool JaktMain::Form_KeyPress(int& KeyAscii) {
    T = KeyAscii;
    if (KeyAscii >= '0' && KeyAscii <= '9') {
        if (!Txt1->isEnabled())
            return false;
        SetFocus(Txt1);
        const int key = KeyAscii;
        m_cardEvents->afterHandlers([this, key] { sendCharacter(Txt1, key); });
        return true;
    }
    if (isLetter(KeyAscii)) {
        lblStatus->clear();
        STxt1 = Txt1->text();
        ClearTxt();
        m_exchange->NyttNr();
        SetFocus(Txt2);
        KeyPreview = false;
        Combo1->setCurrentIndex(0);
        const int key = KeyAscii;
        m_cardEvents->afterHandlers([this, key] {
            Txt2->clear();
            sendCharacter(Txt2, key);
        });
        return true;
    }
    return false;
}

// --- Start-number field ---

void JaktMain::Txt1_GotFocus() {
    STxt1 = Txt1->text();
    KeyPreview = false;
    Txt1->clear();
    setFocusColor(Txt1);
}

void JaktMain::Txt1_KeyPress(int& KeyAscii) {
    T = KeyAscii;
    if (KeyAscii == 13) {
        SetFocus(Picture1);
    } else if (KeyAscii == 27) {
        if (Val(STxt1) > 0)
            Txt1->setText(STxt1);
        SetFocus(Picture1);
    }
}

void JaktMain::Txt1_LostFocus() {
    Txt1->setText(NumText(ValLong(Txt1->text().left(4))));
    const bool changed = Val(STxt1) != Val(Txt1->text()) && Val(Txt1->text()) > 0;
    const long r = CheckUpdate();
    if (r == 0 || r == 2)
        return;
    setNormalColor(Txt1);
    if (Val(Txt1->text()) == 0 || !changed) {
        // Back at rest: the type-ahead works again.
        KeyPreview = true;
        return;
    }
    lblStatus->clear();
    if (ShowCardNr(Txt1->text()) == 0) {
        KeyPreview = true;
        return;
    }
    Exchange& x = *m_exchange;
    const long trails = m_info.scrAntStigar;
    for (long i = 1; i < trails; ++i) {
        x.lStigID = nextTrail(x.lStigID, trails);
        if (ShowCardNr(Txt1->text()) == 0) {
            ShowDBN();
            KeyPreview = true;
            return;
        }
    }
    x.lStigID = nextTrail(x.lStigID, trails);
    lblStatus->setText(QStringLiteral("Startnr ") + Txt1->text() +
                       QStringLiteral(" finns inte i DB"));
    ClearTxt();
    KeyPreview = true;
}

// --- Identity fields Txt2 ... Txt6 and the class list's focus ---

void JaktMain::Txt_GotFocus(int index) {
    QLineEdit* field = cardText(index);
    STxt1 = Txt1->text();
    setFocusColor(field);
    field->selectAll();
}

void JaktMain::Txt_KeyPress(int index, int& KeyAscii) {
    T = KeyAscii;
    QLineEdit* field = cardText(index);
    if (KeyAscii == 13) {
        field->deselect();
        if (index >= 3 && field->text().isEmpty())
            field->setText(QStringLiteral("-"));
        if (index < 6)
            SetFocus(cardText(index + 1));
        else
            SetFocus(Combo1);
    } else if (KeyAscii == 27) {
        subEsc();
    }
}

void JaktMain::Txt_LostFocus(int index) {
    QLineEdit* field = cardText(index);
    setNormalColor(field);
    const QString normal = normaliseCardField(CardField(index), field->text());
    if (normal != field->text())
        field->setText(normal);
    if (index == 2)
        KeyPreview = true;
}

void JaktMain::Txt_Change(int index) {
    (void)index;
    fncChkChange();
}

void JaktMain::Combo1_GotFocus() {
    STxt1 = Txt1->text();
    setFocusColor(Combo1);
}

void JaktMain::Combo1_Click() {
    fncChkChange();
}

// --- Loading, emptying, change tracking ---

long JaktMain::ShowCardNr(const QString& StartNr) {
    const long nr = ValLong(StartNr);
    if (nr < 1)
        return -1;
    lSokID = -1; // another card: the search's numberless row is no longer the one on it
    clsDB db = m_exchange->db();
    const auto row = fetchHunter(db, nr, m_exchange->lStigID, int(IndexSkilje));
    long result = -1;
    lCheckInNr = 0; // a check-in waiting for a class belonged to the card before
    if (row) {
        bUpd = true;
        Txt1->setText(NumText(row->startNr));
        showIdentity(*row);
        showScores(*row);
        if (row->tidIn.isValid() && !row->tidIn.isNull()) {
            ShowButton(false);
        } else {
            // Not checked in, with or without a class: the check-in button, no point entry.
            ShowButton(true);
        }
        result = 0;
    }
    SaveCard();
    bUpd = false;
    SetFocus(Picture1);
    return result;
}

void JaktMain::ShowID(long ID) {
    clsDB db = m_exchange->db();
    const auto row = fetchHunterById(db, ID, int(IndexSkilje));
    if (!row) {
        m_exchange->SaveLog(QStringLiteral("Kunde inte hämta ID ") + NumText(ID) +
                            QStringLiteral(" [ShowID]"));
        return;
    }
    ClearTxt();
    bUpd = true;
    Txt1->setText(QStringLiteral("-"));
    showIdentity(*row);
    ShowButton(true);
    bUpd = false;
}

void JaktMain::showIdentity(const HunterRow& row) {
    if (row.klass >= 1 && row.klass <= Combo1->count())
        Combo1->setCurrentIndex(int(row.klass - 1));
    Txt2->setText(row.namn);
    Txt3->setText(row.adress);
    Txt4->setText(row.postnummer);
    Txt5->setText(row.telefon);
    Txt6->setText(row.jaktklubb);
}

void JaktMain::showScores(const HunterRow& row) {
    SumTot->setText(row.ptotalt);
    for (long i = 0; i < IndexSkilje; ++i)
        Sum[size_t(i)]->setText(row.points.value(int(i)));
    Sum[size_t(IndexSkilje)]->setText(row.pskilje);
    // The time shown is this card's own, never the one of the card before.
    lblTid->setText(timeCaption(row.tidIn, row.tidUt));
}

void JaktMain::subEsc() {
    if (cardEdited()) {
        const PromptAnswer a = m_prompts.message(
            QStringLiteral("Vill du återställa alla förändringar?"), QStringLiteral("Varning!"),
            PromptIcon::Exclamation, PromptButtons::YesNo, 2);
        T = a == PromptAnswer::Yes ? 6 : 7; // the answer codes of Yes and No
        if (a != PromptAnswer::Yes)
            return;
    }
    Txt1->setText(STxt1);
    setCardMarker(false);
    if (isVisible() && ShowCardNr(Txt1->text()) != 0)
        ClearTxt();
    SetFocus(Picture1);
}

void JaktMain::ClearTxt(bool bKeepName) {
    bUpd = true;
    lSokID = -1; // the card is left: its search row must not be removed by a later save
    if (!bKeepName) {
        lCheckInNr = 0;
        Txt1->clear();
        Combo1->setCurrentIndex(0);
        for (int i = 2; i <= 6; ++i)
            cardText(i)->clear();
        setCardMarker(false);
    }
    lblTid->setText(QStringLiteral("-"));
    for (QLineEdit* s : Sum)
        s->clear();
    SumTot->clear();
    ShowButton(false);
    bUpd = false;
}

void JaktMain::SaveCard() {
    STxt1 = Txt1->text();
    STxt2 = Txt2->text();
    STxt3 = Txt3->text();
    STxt4 = Txt4->text();
    STxt5 = Txt5->text();
    STxt6 = Txt6->text();
    SCombo1 = Combo1->currentText();
    for (size_t i = 0; i < SSum.size() && i < Sum.size(); ++i)
        SSum[i] = Sum[i]->text();
    SSumTot = SumTot->text();
    setCardMarker(false);
}

long JaktMain::fncChkChange() {
    if (bUpd)
        return 0;
    bool edited = Txt2->text() != STxt2 || Txt3->text() != STxt3 || Txt4->text() != STxt4 ||
                  Txt5->text() != STxt5 || Txt6->text() != STxt6 ||
                  Combo1->currentText() != SCombo1 || SumTot->text() != SSumTot;
    for (size_t i = 0; !edited && i < SSum.size() && i < Sum.size(); ++i)
        edited = Sum[i]->text() != SSum[i];
    setCardMarker(edited);
    return edited ? 1 : 0;
}
