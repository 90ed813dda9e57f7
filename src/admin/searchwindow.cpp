/*
 * A modeless name-search dialog over the desk. showSearch opens it in a small form with only the
 * text box. onSearch queries this computer's database through NameSearch, enlarges the form and
 * lists one line per match. Each line also carries its StigID and ID. Choosing a line by
 * double-click or Enter hides the dialog, emits returnedToDesk and then startNumberChosen or
 * unnumberedShooterChosen; cancelling emits returnedToDesk and then cancelled. changeEvent pulls
 * the dialog back to the front while it is shown.
 */
#include "admin/searchwindow.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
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
// Item data roles from Qt::UserRole upward, so they do not clash with the text Qt stores.
const int kIdRole = Qt::UserRole + 1;

// Sizes in twips, turned into pixels by resizeTwips.
const int kWidth = 10800;
const int kSmallHeight = 1695;
const int kListHeight = 6990;

} // namespace

SearchWindow::SearchWindow(Competition& competition, QWidget* desk)
    : QDialog(desk), m_competition(competition) {
    setObjectName(QStringLiteral("SokRuta"));
    setWindowTitle(QStringLiteral("Sök"));
    setModal(false);

    searchBox = new QGroupBox(QStringLiteral("Namn att söka efter"), this);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchEdit = new QLineEdit(searchBox);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchButton = new QPushButton(QStringLiteral("Sök"), searchBox);
    searchButton->setObjectName(QStringLiteral("cmdSearch"));
    cancelButton = new QPushButton(QStringLiteral("Avbryt"), searchBox);
    cancelButton->setObjectName(QStringLiteral("cmdAbort"));
    auto* row = new QHBoxLayout(searchBox);
    row->addWidget(searchEdit, 1);
    row->addWidget(searchButton);
    row->addWidget(cancelButton);

    resultBox = new QGroupBox(this);
    resultBox->setObjectName(QStringLiteral("resultBox"));
    resultList = new QListWidget(resultBox);
    resultList->setObjectName(QStringLiteral("resultList"));
    auto* listBox = new QVBoxLayout(resultBox);
    listBox->addWidget(resultList);

    auto* all = new QVBoxLayout(this);
    all->addWidget(searchBox);
    all->addWidget(resultBox, 1);

    connect(searchButton, &QPushButton::clicked, this, [this] { onSearch(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
    // Double-click and Enter on the list, through the event filter, share the same handler.
    connect(resultList, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    // Any key in the text box makes "Sök" the default button again.
    connect(searchEdit, &QLineEdit::textEdited, this, [this] { searchButton->setDefault(true); });
    resultList->installEventFilter(this);
}

void SearchWindow::resizeTwips(int width, int height) {
    // The minimum size is cleared first because resize is held at the minimum size. Without this,
    // the shrink from list height back to the small height could be blocked.
    setMinimumSize(0, 0);
    resize(Twips::toPixels(width, Twips::perPixelX(this)),
           Twips::toPixels(height, Twips::perPixelY(this)));
}

void SearchWindow::centreOnMain() {
    // The parent is the desk and must be set. Frame geometry is used so the title bar counts: a
    // desk at left 100 and 800 wide, with a dialog 400 wide, gives x = 100 + 400 − 200 = 300.
    const QRect m = parentWidget()->frameGeometry();
    move(m.left() + m.width() / 2 - frameGeometry().width() / 2,
         m.top() + m.height() / 2 - frameGeometry().height() / 2);
}

void SearchWindow::showSearch() {
    resizeTwips(kWidth, kSmallHeight);
    centreOnMain();
    // Each opening starts from the small form with an empty text box, whatever the previous search
    // showed.
    resultList->hide();
    resultBox->hide();
    searchEdit->clear();
    searchButton->setDefault(true);
    show();
    raise();
    activateWindow();
    searchEdit->setFocus(Qt::OtherFocusReason);
}

void SearchWindow::onSearch() {
    // Searching with an empty text box acts as Avbryt.
    if (searchEdit->text().isEmpty()) {
        onCancel();
        return;
    }
    const NameSearch::Query q = NameSearch::query(searchEdit->text());
    // Its own connection on this computer's database; engine errors show no message.
    CompetitionDatabase db(m_competition.exchange().cnstConn);
    const auto rows = db.selectRows(q.sql, q.params);
    if (!rows || !rows->isOpen() || rows->recordCount() == 0) {
        const PromptAnswer a = m_competition.prompts().message(
            QStringLiteral("Hittade inget som matchade!"), QStringLiteral("Sökresultat"),
            PromptIcon::Information, PromptButtons::OKCancel);
        if (a == PromptAnswer::OK) {
            activateWindow();
            searchEdit->setFocus(Qt::OtherFocusReason);
        } else {
            // Cancel only hides the dialog; returnedToDesk and cancelled are not emitted here, as
            // they are in onCancel.
            hide();
        }
        return;
    }
    // As the desk's class list shows them: "-", then the classes.
    const QStringList classes = QStringList{QStringLiteral("-")} + m_competition.classes();
    const TrailSettings& info = m_competition.trailSettings();
    resultList->clear();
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
            NameSearch::line(row, classes, info.txtStig, info.scrAntStigar), resultList);
        // The StigID is stored as the raw variant so that a Null stays distinguishable and becomes
        // 0 on choosing.
        item->setData(kStigIdRole, rows->value(r, QStringLiteral("StigID")));
        item->setData(kIdRole, qlonglong(row.id));
    }
    resizeTwips(kWidth, kListHeight);
    centreOnMain();
    resultBox->show();
    resultList->show();
    // With Sök no longer the default, Enter in the list is left to the event filter; typing in the
    // text box makes Sök the default again.
    searchButton->setDefault(false);
    // The first match is selected and focused, so Enter chooses it at once.
    resultList->setCurrentRow(0);
    resultList->setFocus(Qt::OtherFocusReason);
}

void SearchWindow::backToMain() {
    hide();
    emit returnedToDesk();
}

void SearchWindow::onCancel() {
    backToMain();
    emit cancelled();
}

void SearchWindow::reject() {
    onCancel();
}

void SearchWindow::List1_DblClick() {
    const QListWidgetItem* item = resultList->currentItem();
    if (!item)
        return;
    // The start number is read back from the line's text. A value below 1 means an unnumbered
    // shooter, who is chosen by ID instead, and an ID of 0 or less does nothing.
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
    // The dialog hides and emits returnedToDesk before the choice is emitted, so the desk gets the
    // choice with the dialog already gone.
    backToMain();
    emit startNumberChosen(nr, stig.isValid() && !stig.isNull() ? long(stig.toLongLong()) : 0);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == resultList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            List1_DblClick();
            // Consuming the key keeps it from reaching the dialog's own Enter handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Deactivated while still shown: come back to the front, unless a message box took over.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !QApplication::activeModalWidget())
        QTimer::singleShot(0, this, [this] {
            // The conditions are checked again when the timer fires, because a message box may
            // have opened or the dialog been hidden since the event.
            if (isVisible() && !QApplication::activeModalWidget() &&
                QApplication::activeWindow() != this)
                activateWindow();
        });
}
