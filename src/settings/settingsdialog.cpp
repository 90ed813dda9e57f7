/*
 * Edits the trail settings held in a TrailSettings store. showStore copies the store into the
 * controls, the handlers keep names, labels and the per-trail printer in step while editing, and
 * onOk copies the controls back through putIntoStore and sends the store as info transactions.
 * Both EntryCombo lists work the same way: the last digit of the label above names the entry being
 * edited, and its typed text is written into that entry before another becomes current. The
 * printer choice is saved to settings at once, and the club on OK.
 */
#include "settings/settingsdialog.h"

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"
#include "settings/entrycombo.h"
#include "trails/infotransactions.h"
#include "trails/trailsettings.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the widget, so a control can be created, named and assigned in
// one expression.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A horizontal bar used as a counter: each click moves it one step between min and max.
QScrollBar* countBar(const char* name, int min, int max) {
    auto* bar = named(new QScrollBar(Qt::Horizontal), name);
    bar->setRange(min, max);
    bar->setPageStep(1);
    bar->setFixedWidth(80);
    return bar;
}

// A read-only box that only mirrors its bar's value, so it cannot be typed into.
QLineEdit* countBox(const char* name) {
    auto* box = named(new QLineEdit, name);
    box->setReadOnly(true);
    box->setFixedWidth(40);
    return box;
}

// Places the widgets side by side with no margins and a trailing stretch, so they stay packed at
// the left of the form cell.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return holder;
}

// Appended to each logged error from the OK path to show where it came from.
const QString kLogTail = QStringLiteral(" [Info.cmdOK.Click]");

} // namespace

SettingsDialog::SettingsDialog(TrailSettings& store, Exchange& exchange, Prompts& prompts,
                               SettingsStore& settings, std::function<void()> classesChanged,
                               QWidget* parent)
    : QDialog(parent), m_store(store), m_exchange(exchange), m_prompts(prompts),
      m_settings(settings), m_classesChanged(std::move(classesChanged)) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Vodorave Inställningar"));
    // Window-modal, so it blocks only its parent window.
    setWindowModality(Qt::WindowModal);
    createControls();

    connect(scrAntStat, &QScrollBar::valueChanged, this, [this] { onStationCountChanged(); });
    connect(scrAntStigar, &QScrollBar::valueChanged, this, [this] { onTrailCountChanged(); });
    // activated fires only on a user's choice, so the setCurrentIndex calls in the handlers do not
    // run onTrailChosen or onClassChosen again.
    connect(txtStig, &QComboBox::activated, this, [this] { onTrailChosen(); });
    // Before the trail list opens or steps, the typed text is written into the entry being edited,
    // so it survives when another entry becomes current.
    txtStig->onDropDown = [this] { onTrailDropDown(); };
    connect(cmbJaktklass, &QComboBox::activated, this, [this] { onClassChosen(); });
    cmbJaktklass->onDropDown = [this] { onClassDropDown(); };
    // Typing only: choosing a class from the list is no change of the text.
    connect(cmbJaktklass->lineEdit(), &QLineEdit::textEdited, this, [this] { onClassEdited(); });
    connect(cmbPrinter, &QComboBox::activated, this, [this] { onPrinterChosen(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
    // Focus leaving the trail list commits its typed text as well; see eventFilter.
    txtStig->installEventFilter(this);
}

void SettingsDialog::createControls() {
    fraInfo = named(new QGroupBox(QStringLiteral("Information om jaktstigen")), "fraInfo");
    txtKlubb = named(new QLineEdit, "txtKlubb");
    txtKlubb->setMaxLength(50); // the width of the club column of a new database
    txtDatum = named(new QLineEdit, "txtDatum");
    txtWWW = named(new QLineEdit, "txtWWW");
    // Stations run from 6 to 10 and trails from 1 to 4.
    scrAntStat = countBar("scrAntStat", 6, 10);
    txtAntStat = countBox("txtAntStat");
    scrAntStigar = countBar("scrAntStigar", 1, 4);
    txtAntStigar = countBox("txtAntStigar");
    lblStig = named(new QLabel(QStringLiteral("Namn på stig 1")), "lblStig");
    txtStig = named(new EntryCombo, "txtStig");
    cmbStigtyp = named(new QComboBox, "cmbStigtyp");
    cmbStigtyp->addItems(TrailSettings::trailTypes());
    lblJaktklass = named(new QLabel(QStringLiteral("Jaktklass 1")), "lblJaktklass");
    cmbJaktklass = named(new EntryCombo, "cmbJaktklass");
    // The text last typed into the class list and the fixed colour list: held, not shown.
    txtTmp = named(new QLineEdit(this), "txtTmp");
    txtTmp->hide();
    cbColor = named(new QListWidget(this), "cbColor");
    cbColor->hide();

    auto* info = new QFormLayout(fraInfo);
    info->addRow(QStringLiteral("Klubb"), txtKlubb);
    info->addRow(QStringLiteral("Datum för stig"), txtDatum);
    info->addRow(QStringLiteral("Hemsida"), txtWWW);
    info->addRow(QStringLiteral("Antal Stationer"), row({scrAntStat, txtAntStat}));
    info->addRow(QStringLiteral("Antal Stigar"), row({scrAntStigar, txtAntStigar}));
    info->addRow(lblStig, txtStig);
    info->addRow(QStringLiteral("Stigtyp"), cmbStigtyp);
    info->addRow(lblJaktklass, cmbJaktklass);

    fraUtskrifter = named(new QGroupBox(QStringLiteral("Utskrifter")), "fraUtskrifter");
    lblPrtKort =
        named(new QLabel(QStringLiteral("Skrivare för startkort på stig 1")), "lblPrtKort");
    cmbPrinter = named(new QComboBox, "cmbPrinter");
    chkAutoKort =
        named(new QCheckBox(QStringLiteral("Automatisk utskrift av startkort")), "chkAutoKort");
    // Holds nothing the program reads or writes; kept so the dialog has every control it had.
    txtStartkortPath = named(new QLineEdit(QStringLiteral("TABORT?"), this), "txtStartkortPath");
    txtStartkortPath->hide();
    auto* prints = new QFormLayout(fraUtskrifter);
    prints->addRow(lblPrtKort, cmbPrinter);
    prints->addRow(QString(), chkAutoKort);

    fraDatabas = named(new QGroupBox(QStringLiteral("Databas")), "fraDatabas");
    // The layout file is always the one in the database folder: shown, not edited.
    txtDBPath = named(new QLineEdit, "txtDBPath");
    txtDBPath->setReadOnly(true);
    txtDBName = named(new QLineEdit(this), "txtDBName");
    txtDBName->hide();
    auto* database = new QFormLayout(fraDatabas);
    database->addRow(QStringLiteral("Sökväg till transaktioner för databas"), txtDBPath);

    okButton = named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    okButton->setDefault(true);
    cancelButton = named(new QPushButton(QStringLiteral("Avbryt")), "cmdAbort");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraInfo);
    layout->addWidget(fraUtskrifter);
    layout->addWidget(fraDatabas);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void SettingsDialog::showStore() {
    // Blocking the bars keeps onStationCountChanged and onTrailCountChanged from trimming or
    // extending the trail list while it is being refilled.
    const QSignalBlocker b1(scrAntStat), b2(scrAntStigar), b3(cmbJaktklass);
    txtKlubb->setText(m_store.txtKlubb);
    txtDatum->setText(m_store.txtDatum);
    txtWWW->setText(m_store.txtWWW);
    // setValue clamps to the bar's range, so a stored count of 12 stations shows as 10 and goes
    // back to the store as 10 on OK.
    scrAntStat->setValue(int(m_store.scrAntStat));
    txtAntStat->setText(NumText(scrAntStat->value()));
    scrAntStigar->setValue(int(m_store.scrAntStigar));
    txtAntStigar->setText(NumText(scrAntStigar->value()));
    txtStig->clear();
    txtStig->addItems(m_store.txtStig);
    // The first trail is current whenever there is one; the stored edit text then replaces
    // whatever that index put in the text field.
    txtStig->setCurrentIndex(m_store.txtStig.isEmpty() ? -1 : 0);
    txtStig->setEditText(m_store.txtStigText);
    lblStig->setText(m_store.lblStig);
    // The trail number is read from the last character of the stored trail label; for example,
    // "Namn på stig 3" gives 3.
    lblPrtKort->setText(QStringLiteral("Skrivare för startkort på stig") +
                        StrNum(ValLong(m_store.lblStig.right(1))));
    cmbStigtyp->setCurrentIndex(m_store.cmbStigtypIndex);
    cmbJaktklass->clear();
    cmbJaktklass->addItems(m_store.cmbJaktklass);
    // The class list always reopens on class 1, its label matches, and txtTmp starts from that
    // class's text.
    cmbJaktklass->setCurrentIndex(0);
    lblJaktklass->setText(QStringLiteral("Jaktklass 1"));
    txtTmp->setText(cmbJaktklass->currentText());
    cbColor->clear();
    cbColor->addItems(m_store.cbColor);
    cmbPrinter->clear();
    cmbPrinter->addItems(m_store.cmbPrinter);
    // indexOf gives -1 for a printer that is no longer listed, which leaves no printer selected.
    cmbPrinter->setCurrentIndex(int(m_store.cmbPrinter.indexOf(m_store.cmbPrinterText)));
    // Only a stored value of exactly 1 checks the box.
    chkAutoKort->setChecked(m_store.chkAutoKort == 1);
    txtDBPath->setText(m_store.txtDBPath);
}

// adjustSize runs first so that width and height are final before the dialog is centred on the
// owner's frame.
void SettingsDialog::open() {
    if (QWidget* owner = parentWidget()) {
        adjustSize();
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::open();
    activateWindow();
}

// Turns the label's last character into a 0-based index; "Jaktklass 3" gives 2. Callers check the
// range before using it.
int SettingsDialog::labelledEntry(const QLabel* label) {
    return int(ValLong(label->text().right(1))) - 1;
}

void SettingsDialog::onStationCountChanged() {
    txtAntStat->setText(NumText(scrAntStat->value()));
}

void SettingsDialog::onTrailCountChanged() {
    const int value = scrAntStigar->value();
    txtAntStigar->setText(NumText(value));
    // Lowering the count drops entries from the end one at a time, each time making the first
    // trail current and refreshing its labels and printer. Raising it appends the default name for
    // each new position; going from 2 to 4 adds the defaults at indexes 2 and 3. An empty list is
    // not extended.
    while (txtStig->count() > value) {
        txtStig->removeItem(txtStig->count() - 1);
        txtStig->setCurrentIndex(0);
        onTrailChosen();
    }
    if (txtStig->count() >= 1) {
        while (txtStig->count() < value)
            txtStig->addItem(TrailSettings::defaultTrailNames().at(txtStig->count()));
    }
}

void SettingsDialog::onTrailChosen() {
    // Both labels take the chosen trail's 1-based number, and then that trail's printer is shown.
    const QString number = StrNum(txtStig->currentIndex() + 1);
    lblStig->setText(QStringLiteral("Namn på stig") + number);
    lblPrtKort->setText(QStringLiteral("Skrivare för startkort på stig") + number);
    showStoredPrinter();
}

void SettingsDialog::showStoredPrinter() {
    // Trails and stored printers are both 1-based. A stored value of 0 or less, or one past the
    // end of the list, gives no selection; for example, 3 with only two printers listed.
    const long stored = TrailSettings::storedPrinter(m_settings, labelledEntry(lblStig) + 1);
    cmbPrinter->setCurrentIndex(stored < 1 || stored > cmbPrinter->count() ? -1 : int(stored - 1));
}

void SettingsDialog::onTrailDropDown() {
    // The label, not the combo's current index, names the entry being edited. That entry takes the
    // typed text and becomes current again.
    const int k = labelledEntry(lblStig);
    if (k < 0 || k >= txtStig->count())
        return;
    const QString typed = txtStig->currentText();
    txtStig->setItemText(k, typed);
    txtStig->setCurrentIndex(k);
}

void SettingsDialog::onClassChosen() {
    // Only the label changes; the chosen entry's text stays as it is.
    lblJaktklass->setText(QStringLiteral("Jaktklass") + StrNum(cmbJaktklass->currentIndex() + 1));
}

void SettingsDialog::onClassDropDown() {
    const int k = labelledEntry(lblJaktklass);
    if (k < 0 || k >= cmbJaktklass->count())
        return;
    const QString typed = cmbJaktklass->currentText();
    cmbJaktklass->setItemText(k, typed);
    cmbJaktklass->setCurrentIndex(k);
}

void SettingsDialog::onClassEdited() {
    // textEdited fires only on typing, so txtTmp holds the last typed text and not a name picked
    // from the list.
    txtTmp->setText(cmbJaktklass->currentText());
}

void SettingsDialog::onPrinterChosen() {
    // Saved at once rather than on OK, and kept even if the dialog is cancelled. The section is
    // Print, the key is Stig plus the trail label's last character, and the value is the 1-based
    // printer index; for example, the third printer for trail 2 goes under Stig2.
    m_settings.SaveSetting(QStringLiteral("Print"),
                           QStringLiteral("Stig") + lblStig->text().right(1),
                           NumText(cmbPrinter->currentIndex() + 1));
    m_settings.sync();
}

void SettingsDialog::putIntoStore() {
    QStringList trails;
    for (int i = 0; i < txtStig->count(); ++i)
        trails << txtStig->itemText(i);
    m_store.txtStig = trails;
    // The store always reopens on trail 1: its text is the first name, empty when there is none,
    // and its label is reset.
    m_store.txtStigText = trails.value(0);
    m_store.lblStig = QStringLiteral("Namn på stig 1");
    QStringList classes;
    for (int i = 0; i < cmbJaktklass->count(); ++i)
        classes << cmbJaktklass->itemText(i);
    m_store.cmbJaktklass = classes;
    m_store.scrAntStat = scrAntStat->value();
    m_store.scrAntStigar = scrAntStigar->value();
    m_store.txtDatum = txtDatum->text();
    m_store.txtWWW = txtWWW->text();
    // Stored as 1 or 0 to match showStore's test for 1.
    m_store.chkAutoKort = chkAutoKort->isChecked() ? 1 : 0;
    m_store.cmbStigtypIndex = cmbStigtyp->currentIndex();
    // The organising club is this computer's own setting, not part of the competition.
    m_store.txtKlubb = oneLineField(txtKlubb->text()).trimmed();
    // The club also goes to the exchange and to this computer's settings, not only to the store.
    m_exchange.InfoKlubb = m_store.txtKlubb;
    TrailSettings::storeKlubb(m_settings, m_store.txtKlubb);
}

void SettingsDialog::onOk() {
    // The entries being edited take their typed text. The class list's own text is committed,
    // not the text last typed: a class chosen from the list keeps its name.
    onTrailDropDown();
    const int k = labelledEntry(lblJaktklass);
    if (k >= 0 && k < cmbJaktklass->count())
        cmbJaktklass->setItemText(k, cmbJaktklass->currentText());

    // Runs after the commits above so the store receives the typed names, and the class-change
    // callback then sees the new class list.
    putIntoStore();
    if (m_classesChanged)
        m_classesChanged();
    // The class list is reset to class 1 before anything is written, so the dialog reopens there
    // even if writing fails.
    lblJaktklass->setText(QStringLiteral("Jaktklass 1"));
    cmbJaktklass->setCurrentIndex(0);

    // On a write failure the dialog stays open after the message, though the store and club
    // setting are already updated.
    if (!writeTransactions())
        return;
    accept();
}

bool SettingsDialog::writeTransactions() {
    // Every transaction is tried. A temporary file that cannot be made stops the loop at once with
    // its own message, while a failed write is logged and the loop goes on; only the first failure
    // is shown afterwards.
    bool ok = true;
    QString firstFailure;
    for (const QStringList& fields : infoTransFields(m_store)) {
        const QString file = m_exchange.TempFile(QStringLiteral(".trans"));
        if (file.isEmpty()) {
            const QString text =
                QStringLiteral("Kunde inte skapa en unik temporär fil! ") + kLogTail;
            m_exchange.SaveLog(text);
            fail(text);
            return false;
        }
        DbError error;
        const long n = m_exchange.writeChange(file, fields, error);
        if (n != 0) {
            const QString text = QStringLiteral("Kunde inte skriva transaktion, fel ") +
                                 NumText(n) + QStringLiteral(" (") + error.description +
                                 QStringLiteral(")") + kLogTail;
            m_exchange.SaveLog(text);
            if (ok)
                firstFailure = text;
            ok = false;
        }
    }
    if (!ok)
        fail(firstFailure);
    return ok;
}

void SettingsDialog::fail(const QString& text) {
    showMessage(&m_prompts, text, QStringLiteral("Vovize Viza"), PromptIcon::Exclamation);
}

void SettingsDialog::onCancel() {
    // Calls the base reject, not this class's override, so cancelling does not call itself again.
    QDialog::reject();
    QStringList names = m_store.cmbJaktklass;
    const QSignalBlocker block(cmbJaktklass);
    // The stored class names replace what drop-down commits wrote into the list. Entries past the
    // stored list keep their text, and trail names are left as edited.
    for (int i = 0; i < cmbJaktklass->count() && i < names.size(); ++i)
        cmbJaktklass->setItemText(i, names.at(i));
    lblJaktklass->setText(QStringLiteral("Jaktklass 1"));
    cmbJaktklass->setCurrentIndex(0);
    txtTmp->setText(cmbJaktklass->currentText());
}

// Escape and the close box both end in reject, so they restore the class names just as the Avbryt
// button does.
void SettingsDialog::reject() {
    onCancel();
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the trail list commits its typed text even when the list never dropped down; the
    // event still goes on to the base filter.
    if (watched == txtStig && event->type() == QEvent::FocusOut)
        onTrailDropDown();
    return QDialog::eventFilter(watched, event);
}
