/*
 * Builds the settings window of the unattended display: nine class check boxes, a trail-name box
 * and four fields with default texts. These controls are public so the list window reads them
 * directly. OK hides the window and emits started only when a class is ticked.
 */
#include "lists/autodisplaysettings.h"

#include "platform/widgets/stayinfront.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AutoDisplaySettings::AutoDisplaySettings(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmAutoInst"));
    setWindowTitle(QStringLiteral("Inställningar"));
    auto* frame = new QGroupBox(QStringLiteral("Automatiskt visningsläge"), this);
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < 9; ++i) {
        // Captions count from 1 while object names count from 0; setClassNames later replaces the
        // captions.
        chkVisaKlass[size_t(i)] = new QCheckBox(QStringLiteral("Klass %1").arg(i + 1), frame);
        chkVisaKlass[size_t(i)]->setObjectName(QStringLiteral("chkVisaKlass%1").arg(i));
        grid->addWidget(chkVisaKlass[size_t(i)], i, 0);
    }
    chkVisaNamn = new QCheckBox(QStringLiteral("Visa stigens namn"), frame);
    chkVisaNamn->setObjectName(QStringLiteral("chkVisaNamn"));
    grid->addWidget(chkVisaNamn, 0, 1, 1, 2);
    // Puts a caption in column 1 and a 60-pixel field in column 2 of the row, and returns the
    // field. Rows 2 to 5 leave row 1 empty under the trail-name box.
    auto box = [&](int r, const char* name, const char* label, const char* value) {
        auto* edit = new QLineEdit(QLatin1String(value), frame);
        edit->setObjectName(QLatin1String(name));
        edit->setMaximumWidth(60);
        grid->addWidget(new QLabel(QString::fromUtf8(label), frame), r, 1);
        grid->addWidget(edit, r, 2);
        return edit;
    };
    txtFontKlass = box(2, "txtFontKlass", "Fontstorlek klass/stig", "18");
    txtFontList = box(3, "txtFontList", "Fontstorlek lista", "14");
    txtFontRub = box(4, "txtFontRub", "Fontstorlek rubrik", "8");
    txtTimeDelay = box(5, "txtTimeDelay", "Sekunder per sida", "20");
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(okButton, 0, Qt::AlignRight);
    connect(okButton, &QPushButton::clicked, this, &AutoDisplaySettings::onOk);
    keepInFront(this);
}

void AutoDisplaySettings::setClassNames(const QStringList& names) {
    for (int i = 0; i < 9; ++i)
        chkVisaKlass[size_t(i)]->setText(names.value(i));
}

std::array<bool, 9> AutoDisplaySettings::ticked() const {
    std::array<bool, 9> t{};
    for (size_t i = 0; i < 9; ++i)
        t[i] = chkVisaKlass[i]->isChecked();
    return t;
}

void AutoDisplaySettings::onOk() {
    // The window hides on every OK; with no class ticked nothing starts.
    hide();
    for (const QCheckBox* box : chkVisaKlass)
        if (box->isChecked()) {
            emit started();
            return;
        }
}
