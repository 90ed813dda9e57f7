/*
 * A top-level window shows one page picture in a framed label, under a row holding the page label
 * and three buttons. setPage stores the image, sizes the label to fit it and moves the window to
 * the centre of the primary screen. Stäng and Escape only hide the window. Skriv ut and Format
 * hide it first, then emit printRequested or formatRequested for the owner to act on.
 */
#include "lists/printpreview.h"

#include "platform/widgets/stayinfront.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("LPT"));
    setWindowTitle(QStringLiteral("Förhandsgranska"));
    pageLabel = new QLabel(QStringLiteral("Sida 1 av ?"), this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    formatButton = button(QStringLiteral("&Format"), "cmdFormat");
    printButton = button(QStringLiteral("Skriv &ut"), "cmdPrint");
    closeButton = button(QStringLiteral("&Stäng"), "cmdClose");
    Pic = new QLabel(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFrameShape(QFrame::Box);
    auto* top = new QHBoxLayout;
    top->addWidget(pageLabel);
    top->addStretch();
    top->addWidget(formatButton);
    top->addWidget(printButton);
    top->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Pic, 0, Qt::AlignHCenter);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(printButton, &QPushButton::clicked, this, [this] {
        hide();
        emit printRequested();
    });
    connect(formatButton, &QPushButton::clicked, this, [this] {
        hide();
        emit formatRequested();
    });
    keepInFront(this);
}

void PrintPreview::setPage(const QImage& page) {
    m_page = page;
    Pic->setPixmap(QPixmap::fromImage(page));
    // The 2 extra pixels each way leave room for the one-pixel Box frame around the picture.
    Pic->setFixedSize(page.size() + QSize(2, 2));
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // Moves the window by the difference of the two centres, so the resized window sits in the
        // middle of the available area.
        move(s.center() - rect().center());
    }
}

void PrintPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
