/*
 * A non-modal name-search dialog. A search runs a name query on this computer's database and fills
 * the list with one line per matching row, each line carrying the row's StigID and ID as item
 * data. The window then grows to show the list. Double click or Enter on a line hides the window,
 * emits returnedToDesk and then either unnumberedShooterChosen or startNumberChosen. Avbryt,
 * Escape and an empty search hide it and emit returnedToDesk and cancelled. While shown, the
 * dialog pulls itself back to the front unless a modal box is up.
 */
#include "admin/sokruta.h"

#include "competition/competition.h"
#include "data/clsdb.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/vbtext.h"
#include "platform/widgets/twips.h"
#include "shooters/namesearch.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The row keys each line carries besides its text.
const int kStigIdRole = Qt::UserRole;
const int kIdRole = Qt::UserRole + 1;

// Sizes in twips for resizeTwips: one width, a small height showing only the search row, and a
// taller one once results are listed.
const int kWidth = 10800;
const int kSmallHeight = 1695;
const int kListHeight = 6990;

} // namespace

SokRuta::SokRuta(Competition& competition, QWidget* desk)
    : QDialog(desk), m_competition(competition) {
    setObjectName(QStringLiteral("SokRuta"));
    setWindowTitle(QStringLiteral("Sök"));
    // Non-modal, so show() does not block the other windows.
    setModal(false);

    Frame1 = new QGroupBox(QStringLiteral("Namn att söka efter"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    cmdSearch = new QPushButton(QStringLiteral("Sök"), Frame1);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdAbort = new QPushButton(QStringLiteral("Avbryt"), Frame1);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    auto* row = new QHBoxLayout(Frame1);
    row->addWidget(Text1, 1);
    row->addWidget(cmdSearch);
    row->addWidget(cmdAbort);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    List1 = new QListWidget(Frame2);
    List1->setObjectName(QStringLiteral("List1"));
    auto* listBox = new QVBoxLayout(Frame2);
    listBox->addWidget(List1);

    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame1);
    all->addWidget(Frame2, 1);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    // Any key in the text box makes "Sök" the default button again.
    connect(Text1, &QLineEdit::textEdited, this, [this] { cmdSearch->setDefault(true); });
    // Enter on the list is caught in eventFilter before the list or the dialog's default button
    // sees it, and it picks the current line.
    List1->installEventFilter(this);
}

void SokRuta::resizeTwips(int width, int height) {
    // Clears any explicit minimum so the later resize back to the small height is not held at a
    // larger size.
    setMinimumSize(0, 0);
    resize(Twips::toPixels(width, Twips::perPixelX(this)),
           Twips::toPixels(height, Twips::perPixelY(this)));
}

void SokRuta::centreOnMain() {
    // Needs the parent given at construction. Example: main window left 100 and width 800, dialog
    // width 400, gives x = 100 + 400 - 200 = 300; y is worked the same way.
    const QRect m = parentWidget()->frameGeometry();
    move(m.left() + m.width() / 2 - frameGeometry().width() / 2,
         m.top() + m.height() / 2 - frameGeometry().height() / 2);
}

void SokRuta::showSearch() {
    resizeTwips(kWidth, kSmallHeight);
    centreOnMain();
    // Both list and frame are hidden so the small height holds just the search row.
    List1->hide();
    Frame2->hide();
    Text1->clear();
    cmdSearch->setDefault(true);
    show();
    raise();
    activateWindow();
    Text1->setFocus(Qt::OtherFocusReason);
}

void SokRuta::cmdSearch_Click() {
    if (Text1->text().isEmpty()) {
        // An empty text box acts like Avbryt: hide, returnedToDesk, cancelled.
        cmdAbort_Click();
        return;
    }
    const NameSearch::Query q = NameSearch::query(Text1->text());
    // Its own connection on this computer's database; engine errors show no message.
    clsDB db(m_competition.exchange().cnstConn);
    const auto rows = db.fncSelect(q.sql, q.params);
    // A null result, a closed recordset and zero rows all give the same prompt. OK returns focus
    // to the text box for a new try. Cancel only hides, emitting neither signal.
    if (!rows || !rows->isOpen() || rows->recordCount() == 0) {
        const PromptAnswer a = m_competition.prompts().message(
            QStringLiteral("Hittade inget som matchade!"), QStringLiteral("Sökresultat"),
            PromptIcon::Information, PromptButtons::OKCancel);
        if (a == PromptAnswer::OK) {
            activateWindow();
            Text1->setFocus(Qt::OtherFocusReason);
        } else {
            hide();
        }
        return;
    }
    // As the desk's class list shows them: "-", then the classes.
    const QStringList classes = QStringList{QStringLiteral("-")} + m_competition.classes();
    const TrailSettings& info = m_competition.trailSettings();
    List1->clear();
    for (int r = 0; r < rows->recordCount(); ++r) {
        NameSearch::Row row;
        row.startNr = rows->value(r, QStringLiteral("StartNr"));
        row.namn = rows->value(r, QStringLiteral("Namn")).toString();
        row.adress = rows->value(r, QStringLiteral("Adress")).toString();
        row.postnummer = rows->value(r, QStringLiteral("Postnummer")).toString();
        row.klass = long(rows->value(r, QStringLiteral("Klass")).toLongLong());
        row.stigID = long(rows->value(r, QStringLiteral("StigID")).toLongLong());
        row.id = long(rows->value(r, QStringLiteral("ID")).toLongLong());
        auto* item = new QListWidgetItem(
            NameSearch::line(row, classes, info.txtStig, info.scrAntStigar), List1);
        // The raw StigID variant is stored, not the converted one, so a null trail stays null and
        // List1_DblClick maps it to trail 0.
        item->setData(kStigIdRole, rows->value(r, QStringLiteral("StigID")));
        item->setData(kIdRole, qlonglong(row.id));
    }
    resizeTwips(kWidth, kListHeight);
    centreOnMain();
    Frame2->show();
    List1->show();
    // Sök stops being the default until the text is edited again. The first line is made current
    // with focus, so Enter chooses it at once.
    cmdSearch->setDefault(false);
    List1->setCurrentRow(0);
    List1->setFocus(Qt::OtherFocusReason);
}

void SokRuta::backToMain() {
    // Hidden before the signal, so the desk gets the activation with this window already gone.
    hide();
    emit returnedToDesk();
}

void SokRuta::cmdAbort_Click() {
    backToMain();
    emit cancelled();
}

void SokRuta::reject() {
    // Escape and closing go through the same path as Avbryt.
    cmdAbort_Click();
}

void SokRuta::List1_DblClick() {
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    // The start number comes from the line's text, not from item data. Below 1 means the row has
    // none, so the row ID is used. An ID of 0 or less does nothing and leaves the window open.
    const long nr = NameSearch::lineStartNr(item->text());
    if (nr < 1) {
        const long id = long(item->data(kIdRole).toLongLong());
        if (id <= 0)
            return;
        backToMain();
        emit unnumberedShooterChosen(id);
        return;
    }
    const QVariant stig = item->data(kStigIdRole);
    backToMain();
    emit startNumberChosen(nr, stig.isValid() && !stig.isNull() ? long(stig.toLongLong()) : 0);
}

bool SokRuta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Return and Enter on the list are consumed; every other event goes on to the base
        // class.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            List1_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SokRuta::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Deactivated while still shown: come back to the front, unless a message box took over.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !QApplication::activeModalWidget())
        QTimer::singleShot(0, this, [this] {
            // Checked again when the queued call runs, since by then the window may be hidden, a
            // message box open, or the activation already back.
            if (isVisible() && !QApplication::activeModalWidget() &&
                QApplication::activeWindow() != this)
                activateWindow();
        });
}
