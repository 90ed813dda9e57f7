/*
 * Builds a progress window with the same object name and title as PrintProgress. It has Label1 for
 * the status, at least 220 pixels wide, and an Avbryt button, Command1, wired to Command1_Click
 * and kept in front by keepInFront.
 */
#include "lists/prtstat.h"

#include "platform/widgets/stayinfront.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrtStat::PrtStat(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PrtStat"));
    setWindowTitle(QStringLiteral("Utskrift pågår..."));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(220);
    Command1 = new QPushButton(QStringLiteral("Avbryt"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);
    connect(Command1, &QPushButton::clicked, this, &PrtStat::Command1_Click);
    keepInFront(this);
}
