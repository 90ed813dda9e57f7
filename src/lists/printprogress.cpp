/*
 * A top-level progress window with a status label at least 220 pixels wide and an Avbryt button.
 * The button calls onCancel, which only sets Term; the caller reads Term between pages to decide
 * whether to go on.
 */
#include "lists/printprogress.h"

#include "platform/widgets/stayinfront.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrintProgress::PrintProgress(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PrtStat"));
    setWindowTitle(QStringLiteral("Utskrift pågår..."));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setMinimumWidth(220);
    cancelButton = new QPushButton(QStringLiteral("Avbryt"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusLabel);
    layout->addWidget(cancelButton, 0, Qt::AlignHCenter);
    connect(cancelButton, &QPushButton::clicked, this, &PrintProgress::onCancel);
    keepInFront(this);
}
