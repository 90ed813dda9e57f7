/*
 * Shows the print margins and font sizes of Stig row 1 and saves them as an "upd" change written
 * through the exchange, not straight into the database. The boxes show numbers with a decimal
 * comma, and stored() turns it back into a point before writing. Cancel, Escape and the close box
 * only hide the dialog, so the same instance and its boxes live on for the next showing.
 */
#include "settings/marginsdialog.h"

#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "exchange/exchange.h"
#include "platform/widgets/stayinfront.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown the Swedish way; a typed comma or point both mean the decimal sign.
QString shown(const QVariant& value) {
    // A missing or null column gives an empty box.
    if (!value.isValid() || value.isNull())
        return QString();
    QString text = value.toString();
    // For example, 2.5 shows as "2,5".
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The stored columns are numbers: the decimal comma goes in as a point.
QString stored(const QLineEdit* box) {
    QString text = box->text();
    // For example, "2,5" goes in as "2.5"; any other text, including an empty box, goes in as
    // typed.
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

MarginsDialog::MarginsDialog(Exchange& exchange, QWidget* parent)
    : QDialog(parent, Qt::Dialog), m_exchange(exchange) {
    setObjectName(QStringLiteral("Marg"));
    setWindowTitle(QStringLiteral("Inställningar"));
    auto* frame = new QGroupBox(QStringLiteral("Skrivarmarginaler och text"), this);
    auto* grid = new QGridLayout(frame);
    // Each row holds a label, a box and a unit in grid columns 0 to 2; the box is returned so it
    // can be kept in its member.
    auto row = [&](int r, const char* name, const char* label, const char* unit) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(QString::fromUtf8(label), frame), r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(unit), frame), r, 2);
        return box;
    };
    txtMargV = row(0, "txtMargV", "Vänstermarginal", "cm");
    txtMargH = row(1, "txtMargH", "Högermarginal :", "cm");
    txtMargT = row(2, "txtMargT", "Toppmarginal :", "cm");
    txtMargB = row(3, "txtMargB", "Bottenmarginal :", "cm");
    txtFontStrlR = row(4, "txtFontStrlR", "Textstorlek rubrik :", "p");
    txtFontStrlT = row(5, "txtFontStrlT", "Textstorlek lista :", "p");
    saveButton = new QPushButton(QStringLiteral("Spara"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    cancelButton = new QPushButton(QStringLiteral("Avbryt"), this);
    cancelButton->setObjectName(QStringLiteral("cmdAbort"));
    // With neither button auto-default and neither set as default, pressing Enter in a box presses
    // neither button.
    saveButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &MarginsDialog::onSave);
    connect(cancelButton, &QPushButton::clicked, this, &MarginsDialog::onCancel);
    keepInFront(this);
}

void MarginsDialog::LoadMargSettings(CompetitionDatabase& db) {
    auto row = db.selectRows(QStringLiteral("SELECT * FROM Stig WHERE StigID=1"));
    // With no result or no row, the boxes keep their previous text.
    if (!row || row->recordCount() < 1)
        return;
    txtMargV->setText(shown(row->value(0, QStringLiteral("MargV"))));
    txtMargH->setText(shown(row->value(0, QStringLiteral("MargH"))));
    txtMargT->setText(shown(row->value(0, QStringLiteral("MargT"))));
    txtMargB->setText(shown(row->value(0, QStringLiteral("MargB"))));
    txtFontStrlR->setText(shown(row->value(0, QStringLiteral("FontStrlR"))));
    txtFontStrlT->setText(shown(row->value(0, QStringLiteral("FontStrlT"))));
}

void MarginsDialog::onSave() {
    const QString file = m_exchange.TempFile(QStringLiteral(".trans"));
    // An empty file name means no unique temporary file could be made. This is logged, and the
    // dialog stays open.
    if (file.isEmpty()) {
        m_exchange.SaveLog(
            QStringLiteral("Kunde inte skapa en unik temporär fil! [Marg.cmdSave.Click]"));
        return;
    }
    // The change lists the action, then the query naming the row, then column and value pairs,
    // then the closing *END marker.
    const QStringList fields = {
        QStringLiteral("upd"),       QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
        QStringLiteral("MargV"),     stored(txtMargV),
        QStringLiteral("MargH"),     stored(txtMargH),
        QStringLiteral("MargT"),     stored(txtMargT),
        QStringLiteral("MargB"),     stored(txtMargB),
        QStringLiteral("FontStrlR"), stored(txtFontStrlR),
        QStringLiteral("FontStrlT"), stored(txtFontStrlT),
        QStringLiteral("*END")};
    DbError error;
    const long n = m_exchange.writeChange(file, fields, error);
    // A nonzero result is an error code and is logged with its description; the dialog hides
    // either way.
    if (n != 0)
        m_exchange.SaveLog(QStringLiteral("Kunde inte skriva transaktion, fel ") +
                           QString::number(n) + QStringLiteral(" (") + error.description +
                           QStringLiteral(") [Marg.cmdSave.Click]"));
    hide();
}

void MarginsDialog::onCancel() {
    hide();
}

void MarginsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MarginsDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the dialog object alive; it is hidden just as on cancel.
    event->ignore();
    hide();
}
