/*
 * Lets the user switch the results web service on or off and pick its IPv4 address and port, then
 * applies that choice to the WebService. The constructor fills the controls from the running
 * service, or from the stored choice when nothing runs. OK goes through apply(), which stops,
 * restarts or leaves the service and stores the choice only when no start failed. showState()
 * rewrites the address label from the service after each step.
 */
#include "webcontrol/webdialog.h"

#include "competition/competition.h"
#include "platform/prompts.h"
#include "web/webservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

WebDialog::WebDialog(WebService& service, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_service(service), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Resultat på webben"));
    setObjectName(QStringLiteral("WebDialog"));
    // Used only for fields the service can't supply because it isn't running.
    const WebService::Choice stored = service.storedChoice();

    chkWebb = new QCheckBox(QStringLiteral("Visa resultaten på webben"), this);
    chkWebb->setObjectName(QStringLiteral("chkWebb"));
    chkWebb->setChecked(service.running());

    cmbAdress = new QComboBox(this);
    cmbAdress->setObjectName(QStringLiteral("cmbAdress"));
    // Its data is the empty text, so an empty address selects this entry.
    cmbAdress->addItem(QStringLiteral("Alla adresser"), QString());
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            cmbAdress->addItem(a.toString(), a.toString());
    const QString address = service.running() ? service.address() : stored.address;
    const int at = cmbAdress->findData(address);
    // An address no longer on any interface gives findData -1 and falls back to entry 0.
    cmbAdress->setCurrentIndex(at < 0 ? 0 : at);

    txtPort = new QSpinBox(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // The range keeps the quint16 cast in apply() lossless.
    txtPort->setRange(1, 65535);
    txtPort->setValue(service.running() ? service.port() : stored.port);

    lblAdress = new QLabel(this);
    lblAdress->setObjectName(QStringLiteral("lblAdress"));
    lblAdress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblAdress->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Adress:"), cmbAdress);
    form->addRow(QStringLiteral("Port:"), txtPort);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    // Accepting only on success keeps the dialog open after a failed start.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Resultatlistorna som en sida för mobiler och "
                                                "en resultattavla, på det lokala nätet."),
                                 this));
    layout->addWidget(chkWebb);
    layout->addLayout(form);
    layout->addWidget(lblAdress);
    layout->addWidget(buttons);
    showState();
}

void WebDialog::showState() {
    const QString text = m_service.addressText();
    // An empty addressText means the service isn't serving.
    lblAdress->setText(text.isEmpty() ? QStringLiteral("Sidan visas inte.")
                                      : QStringLiteral("Skriv i webbläsaren: ") + text);
}

bool WebDialog::apply() {
    WebService::Choice choice;
    choice.on = chkWebb->isChecked();
    choice.address = cmbAdress->currentData().toString();
    choice.port = quint16(txtPort->value());
    if (!choice.on) {
        m_service.stop();
    } else if (!m_service.running() || m_service.port() != choice.port ||
               m_service.address() != choice.address) {
        const QString error = m_service.start(choice.address, choice.port);
        if (!error.isEmpty()) {
            // Refreshed before the message so the label shows the state after the failed start.
            showState();
            showMessage(&m_prompts, error, QStringLiteral("Vovize Viza"), PromptIcon::Exclamation);
            return false;
        }
    }
    // Reached when switching off too, so on=false is stored as well.
    m_service.storeChoice(choice);
    showState();
    return true;
}

void WebDialog::run(Competition& competition, QWidget* parent) {
    WebDialog dialog(WebService::of(competition), competition.prompts(), parent);
    // Modal: returns only after OK succeeds or the user cancels.
    dialog.exec();
}
