// The registration card: type-ahead from the resting place, the start-number field and its
// lookup across trails, the identity fields, loading, emptying and change tracking.
#include "data/competitiondatabase.h"
#include "desk/cardevents.h"
#include "desk/cardmark.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/fieldnumber.h"
#include "shooters/hunterstore.h"
#include "shooters/textrules.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Both colours are written in the order bgrColor and bgrValue expect, and cardEdited compares the
// marker's colour with kUnsavedColor, so the marker's colour is the card's edited state.
const long kFocusColor = 0x60FFFF;
const long kUnsavedColor = 0x8080FF;

// Both the widget's background role and Base are set, so frames and line edits alike show the
// colour.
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

// Accepts the ASCII letters plus six further codes listed by value; only these open a new card
// with a name when typed at rest.
bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 229 || c == 228 || c == 246 ||
           c == 197 || c == 196 || c == 214;
}

// Hands a typed character on to the field that now has the focus, as a key stroke.
void sendCharacter(QWidget* field, int keyCode) {
    // The code becomes one UTF-16 character, delivered as a press and then a release, as a typed
    // stroke would be.
    const QString text{QChar(char16_t(keyCode))};
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

} // namespace

// --- Card helpers ---

void DeskWindow::connectCardEvents() {
    // Created once; later calls keep the same CardEvents object.
    if (!m_cardEvents)
        m_cardEvents = new CardEvents(*this);
}

void DeskWindow::SetFocus(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    // Without the activation (a box is open or has just closed) the window system reports
    // nothing: the card runs the move itself.
    if (m_cardEvents)
        m_cardEvents->focusMoved(control);
}

// With card events the handler runs inside their handling, so work queued through afterHandlers
// follows it; without them it runs at once.
void DeskWindow::command(const std::function<void()>& handler) {
    if (m_cardEvents)
        m_cardEvents->handle(handler);
    else
        handler();
}

// Maps 1 to 6 onto the start number, name, address, postal address, phone and club; any other
// index gives null, so loops over the identity fields run 2 to 6.
QLineEdit* DeskWindow::cardText(int index) const {
    switch (index) {
    case 1:
        return startNumberEdit;
    case 2:
        return nameEdit;
    case 3:
        return addressEdit;
    case 4:
        return postalAddressEdit;
    case 5:
        return phoneEdit;
    case 6:
        return clubEdit;
    default:
        return nullptr;
    }
}

void DeskWindow::setFocusColor(QWidget* field) {
    paint(field, bgrColor(kFocusColor));
}

void DeskWindow::setNormalColor(QWidget* field) {
    paint(field, QApplication::palette().color(QPalette::HighlightedText));
}

// This is the only record of unsaved edits: cardEdited reads the colour set here back.
void DeskWindow::setCardMarker(bool edited) {
    paint(cardMarker,
          edited ? bgrColor(kUnsavedColor) : QApplication::palette().color(QPalette::Button));
}

bool DeskWindow::cardEdited() const {
    return bgrValue(cardMarker->palette().color(cardMarker->backgroundRole())) == kUnsavedColor;
}

QString DeskWindow::timeNow() const {
    return HHMM(m_env.now().time());
}

// --- Type-ahead ---

bool DeskWindow::previewKey(QWidget* receiver, QKeyEvent* event) {
    if (receiver != focusParking || !m_cardEvents)
        return false; // type-ahead starts only from the picture the focus rests on
    // A zero code means the key carries no character to pass on.
    int keyCode = CardEvents::typedKey(event);
    if (keyCode == 0)
        return false;
    bool handled = false;
    m_cardEvents->handle([&] { handled = onFormKey(keyCode); });
    return handled;
}

bool DeskWindow::onFormKey(int& keyCode) {
    // The key is recorded, and the focus and save handlers read cardMark afterwards.
    cardMark = keyCode;
    if (keyCode >= '0' && keyCode <= '9') {
        if (!startNumberEdit->isEnabled())
            return false;
        // The digit is sent only after the handlers, because onStartNumberFocusIn empties the
        // field on entry and would otherwise erase it.
        SetFocus(startNumberEdit);
        const int key = keyCode;
        m_cardEvents->afterHandlers([this, key] { sendCharacter(startNumberEdit, key); });
        return true;
    }
    if (isLetter(keyCode)) {
        statusLabel->clear();
        // The shown number is kept before the card is emptied, so an Escape can bring it back.
        savedStartNr = startNumberEdit->text();
        clearCardFields();
        m_exchange->NyttNr();
        SetFocus(nameEdit);
        // Type-ahead stays off while the name is typed; onIdentityFocusOut for the name turns it
        // on again.
        m_keyPreview = false;
        classCombo->setCurrentIndex(0);
        const int key = keyCode;
        m_cardEvents->afterHandlers([this, key] {
            // The name field is emptied once more just before the letter, so the letter starts the
            // name rather than joining old text.
            nameEdit->clear();
            sendCharacter(nameEdit, key);
        });
        return true;
    }
    return false;
}

// --- Start-number field ---

void DeskWindow::onStartNumberFocusIn() {
    // The number is saved before the field is emptied; Escape restores it, and focus-out compares
    // the new number with it.
    savedStartNr = startNumberEdit->text();
    m_keyPreview = false;
    startNumberEdit->clear();
    setFocusColor(startNumberEdit);
}

void DeskWindow::onStartNumberKey(int& keyCode) {
    cardMark = keyCode;
    if (keyCode == Qt::Key_Return) {
        SetFocus(focusParking);
    } else if (keyCode == Qt::Key_Escape) {
        // Only a positive saved number is restored; otherwise the emptied field is left as it is.
        if (Val(savedStartNr) > 0)
            startNumberEdit->setText(savedStartNr);
        SetFocus(focusParking);
    }
}

void DeskWindow::onStartNumberFocusOut() {
    // Only the first four characters count: typing "12345" leaves "1234".
    startNumberEdit->setText(NumText(ValLong(startNumberEdit->text().left(4))));
    // An unchanged or zero number does not reload the card, so leaving the field without typing
    // keeps the card as it is.
    const bool changed =
        Val(savedStartNr) != fieldNumber(startNumberEdit) && fieldNumber(startNumberEdit) > 0;
    // CheckUpdate runs with the old number in the field; 0 means it has just saved a new shooter,
    // and 2 means the card stays open for correction, so neither case loads a card.
    const long r = CheckUpdate();
    if (r == 0 || r == 2)
        return;
    setNormalColor(startNumberEdit);
    if (fieldNumber(startNumberEdit) == 0 || !changed) {
        // Back at rest: the type-ahead works again.
        m_keyPreview = true;
        return;
    }
    statusLabel->clear();
    if (ShowCardNr(startNumberEdit->text()) == 0) {
        m_keyPreview = true;
        return;
    }
    // On a miss the number is looked up on the other trails in turn; with three trails, the home
    // trail is tried first and then two others, and the trail where it is found stays current.
    Exchange& x = *m_exchange;
    const long trails = m_info.scrAntStigar;
    for (long i = 1; i < trails; ++i) {
        x.trailId = nextTrail(x.trailId, trails);
        if (ShowCardNr(startNumberEdit->text()) == 0) {
            showDatabaseCaption();
            m_keyPreview = true;
            return;
        }
    }
    // This last step brings the total to trails advances, so after a full miss trailId has taken
    // as many steps as there are trails.
    x.trailId = nextTrail(x.trailId, trails);
    statusLabel->setText(QStringLiteral("Startnr ") + startNumberEdit->text() +
                         QStringLiteral(" finns inte i DB"));
    clearCardFields();
    m_keyPreview = true;
}

// --- Identity fields nameEdit ... clubEdit and the class list's focus ---

void DeskWindow::onIdentityFocusIn(int index) {
    QLineEdit* field = cardText(index);
    savedStartNr = startNumberEdit->text();
    setFocusColor(field);
    field->selectAll();
}

void DeskWindow::onIdentityKey(int index, int& keyCode) {
    cardMark = keyCode;
    QLineEdit* field = cardText(index);
    if (keyCode == Qt::Key_Return) {
        field->deselect();
        // From the address onwards an empty field becomes "-" on Enter; the name is left as it is.
        if (index >= 3 && field->text().isEmpty())
            field->setText(QStringLiteral("-"));
        if (index < 6)
            SetFocus(cardText(index + 1));
        else
            SetFocus(classCombo);
    } else if (keyCode == Qt::Key_Escape) {
        onEscape();
    }
}

void DeskWindow::onIdentityFocusOut(int index) {
    QLineEdit* field = cardText(index);
    setNormalColor(field);
    const QString normal = normaliseCardField(CardField(index), field->text());
    if (normal != field->text())
        field->setText(normal);
    // Leaving the name ends the letter type-ahead started in onFormKey.
    if (index == 2)
        m_keyPreview = true;
}

void DeskWindow::onIdentityEdited(int index) {
    (void)index;
    checkCardChange();
}

void DeskWindow::onClassFocusIn() {
    savedStartNr = startNumberEdit->text();
    setFocusColor(classCombo);
}

void DeskWindow::onClassChosen() {
    checkCardChange();
}

// --- Loading, emptying, change tracking ---

long DeskWindow::ShowCardNr(const QString& StartNr) {
    // Returns 0 when a row is found and -1 when the number is below 1 or has no row on the current
    // trail.
    const long nr = ValLong(StartNr);
    if (nr < 1)
        return -1;
    searchRowId = -1; // another card: the search's numberless row is no longer the one on it
    CompetitionDatabase db = m_exchange->db();
    const auto row = fetchHunter(db, nr, m_exchange->trailId, int(m_tieBreakIndex));
    long result = -1;
    m_checkInNumber = 0; // a check-in waiting for a class belonged to the card before
    if (row) {
        // m_fillingCard keeps checkCardChange from marking the card while fields are filled in
        // code.
        m_fillingCard = true;
        startNumberEdit->setText(NumText(row->startNr));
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
    // The snapshot is taken even when nothing was found, so the saved values match what the card
    // now shows and the marker is cleared.
    SaveCard();
    m_fillingCard = false;
    SetFocus(focusParking);
    return result;
}

// A row fetched by ID has no start number here, so the field shows "-" and the check-in button is
// offered.
void DeskWindow::ShowID(long ID) {
    CompetitionDatabase db = m_exchange->db();
    const auto row = fetchHunterById(db, ID, int(m_tieBreakIndex));
    if (!row) {
        m_exchange->SaveLog(QStringLiteral("Kunde inte hämta ID ") + NumText(ID) +
                            QStringLiteral(" [ShowID]"));
        return;
    }
    clearCardFields();
    m_fillingCard = true;
    startNumberEdit->setText(QStringLiteral("-"));
    showIdentity(*row);
    ShowButton(true);
    m_fillingCard = false;
}

void DeskWindow::showIdentity(const HunterRow& row) {
    // klass counts from 1 and the list from 0; an out-of-range class leaves the list as it was.
    if (row.klass >= 1 && row.klass <= classCombo->count())
        classCombo->setCurrentIndex(int(row.klass - 1));
    nameEdit->setText(row.namn);
    addressEdit->setText(row.adress);
    postalAddressEdit->setText(row.postnummer);
    phoneEdit->setText(row.telefon);
    clubEdit->setText(row.jaktklubb);
}

void DeskWindow::showScores(const HunterRow& row) {
    totalEdit->setText(row.ptotalt);
    for (long i = 0; i < m_tieBreakIndex; ++i)
        pointEdits[size_t(i)]->setText(row.points.value(int(i)));
    pointEdits[size_t(m_tieBreakIndex)]->setText(row.pskilje);
    // The time shown is this card's own, never the one of the card before.
    timesLabel->setText(timeCaption(row.tidIn, row.tidUt));
}

void DeskWindow::onEscape() {
    // The question is asked only when the marker shows edits; the trailing 2 is passed to the
    // prompt with the Yes/No buttons.
    if (cardEdited()) {
        const PromptAnswer a = m_prompts.message(
            QStringLiteral("Vill du återställa alla förändringar?"), QStringLiteral("Varning!"),
            PromptIcon::Exclamation, PromptButtons::YesNo, 2);
        cardMark = a == PromptAnswer::Yes ? CardMark::AnsweredYes : CardMark::AnsweredNo;
        if (a != PromptAnswer::Yes)
            return;
    }
    startNumberEdit->setText(savedStartNr);
    setCardMarker(false);
    // The saved number is reloaded while the window is visible; if that load fails, the card is
    // emptied.
    if (isVisible() && ShowCardNr(startNumberEdit->text()) != 0)
        clearCardFields();
    SetFocus(focusParking);
}

// With keepName only scores, times and the button are cleared; the start number, class, identity
// and marker stay.
void DeskWindow::clearCardFields(bool keepName) {
    m_fillingCard = true;
    searchRowId = -1; // the card is left: its search row must not be removed by a later save
    if (!keepName) {
        m_checkInNumber = 0;
        startNumberEdit->clear();
        classCombo->setCurrentIndex(0);
        for (int i = 2; i <= 6; ++i)
            cardText(i)->clear();
        setCardMarker(false);
    }
    timesLabel->setText(QStringLiteral("-"));
    for (QLineEdit* s : pointEdits)
        s->clear();
    totalEdit->clear();
    ShowButton(false);
    m_fillingCard = false;
}

void DeskWindow::SaveCard() {
    savedStartNr = startNumberEdit->text();
    savedName = nameEdit->text();
    savedAddress = addressEdit->text();
    savedPostalAddress = postalAddressEdit->text();
    savedPhone = phoneEdit->text();
    savedClub = clubEdit->text();
    savedClass = classCombo->currentText();
    // The copy stops at the shorter of the two lists.
    for (size_t i = 0; i < savedPoints.size() && i < pointEdits.size(); ++i)
        savedPoints[i] = pointEdits[i]->text();
    savedTotal = totalEdit->text();
    setCardMarker(false);
}

long DeskWindow::checkCardChange() {
    if (m_fillingCard)
        return 0;
    // The start number is not part of the comparison, so typing a new number alone never marks the
    // card.
    bool edited = nameEdit->text() != savedName || addressEdit->text() != savedAddress ||
                  postalAddressEdit->text() != savedPostalAddress ||
                  phoneEdit->text() != savedPhone || clubEdit->text() != savedClub ||
                  classCombo->currentText() != savedClass || totalEdit->text() != savedTotal;
    // The point fields are compared only while nothing else differs.
    for (size_t i = 0; !edited && i < savedPoints.size() && i < pointEdits.size(); ++i)
        edited = pointEdits[i]->text() != savedPoints[i];
    setCardMarker(edited);
    return edited ? 1 : 0;
}
