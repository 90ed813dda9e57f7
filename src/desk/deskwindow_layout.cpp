/*
 * Places the main window's controls from a layout computed in twips. relayout turns the window's
 * outer size into twips, passes it with the trail kind, the started count, the status label's
 * position and the last database caption height to MainLayout::compute, and applies each resulting
 * geometry to its widget in pixels. The caption height comes back through m_dbnHeight for the next
 * pass. Resize and window-state changes run relayout after Qt's own handling.
 */
#include "desk/deskwindow.h"

#include "desklayout/layout.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"
#include "platform/widgets/twips.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Twips per pixel along each axis, read from the window.
struct Scale {
    double x, y;
};

// Only the parts a geometry sets are changed; the rest keep the widget's current values. Width and
// height are kept at least 1 pixel, so a size that converts to 0 pixels still leaves the widget 1
// pixel wide or high.
void apply(QWidget* widget, const ControlGeometry& g, const Scale& s) {
    QRect r = widget->geometry();
    if (g.left)
        r.moveLeft(Twips::toPixels(*g.left, s.x));
    if (g.top)
        r.moveTop(Twips::toPixels(*g.top, s.y));
    if (g.width)
        r.setWidth(std::max(1, Twips::toPixels(*g.width, s.x)));
    if (g.height)
        r.setHeight(std::max(1, Twips::toPixels(*g.height, s.y)));
    if (g.fontPt) {
        QFont font = widget->font();
        font.setPointSizeF(*g.fontPt);
        widget->setFont(font);
    }
    widget->setGeometry(r);
}

} // namespace

void DeskWindow::relayout() {
    // A hidden or minimized window is skipped, so the layout is only computed from a frame that is
    // on screen.
    if (!isVisible() || (windowState() & Qt::WindowMinimized))
        return;
    const Scale s{Twips::perPixelX(this), Twips::perPixelY(this)};
    MainLayoutInput in;
    // W and H are the outer size; the controls sit in the client area below the menu bar.
    in.width = Twips::fromPixels(frameGeometry().width(), s.x);
    in.height = Twips::fromPixels(frameGeometry().height(), s.y);
    in.hagelstig = m_info.isHagelstig();
    in.startedCount = fieldNumber(startedCountEdit);
    in.statusLabelLeft = Twips::fromPixels(statusLabel->x(), s.x);
    in.dbnHeight = m_dbnHeight;
    const MainLayout L = MainLayout::compute(in);
    // compute must always set the database caption's height, since it is dereferenced here
    // unchecked; the value is kept for the next pass.
    m_dbnHeight = *L.databaseCaption.height;

    apply(pointsBox, L.pointsBox, s);
    // The layout's arrays are indexed by the window's own vector sizes, so they must hold at least
    // as many entries.
    for (size_t i = 0; i < pointCaptions.size(); ++i)
        apply(pointCaptions[i], L.pointCaptions[i], s);
    for (size_t i = 0; i < pointEdits.size(); ++i)
        apply(pointEdits[i], L.pointEdits[i], s);
    apply(totalEdit, L.totalEdit, s);
    apply(statisticsBox, L.statisticsBox, s);
    const QLabel* const a[3] = {startedCountCaption, finishedCountCaption, remainingCountCaption};
    QLineEdit* const v[3] = {startedCountEdit, finishedCountEdit, remainingCountEdit};
    for (size_t k = 0; k < 3; ++k) {
        apply(const_cast<QLabel*>(a[k]), L.countCaptions[k], s);
        apply(v[k], L.Stat[k], s);
    }
    apply(focusParking, L.focusParking, s);
    apply(databaseCaption, L.databaseCaption, s);
    apply(statusLabel, L.statusLabel, s);
    QLabel* const m[8] = {startNumberCaption,   classCaption, nameCaption, addressCaption,
                          postalAddressCaption, phoneCaption, clubCaption, timesCaption};
    for (size_t k = 0; k < 8; ++k)
        apply(m[k], L.identityCaptions[k], s);
    apply(startNumberEdit, L.startNumberEdit, s);
    apply(cardMarker, L.cardMarker, s);
    QLineEdit* const t[5] = {nameEdit, addressEdit, postalAddressEdit, phoneEdit, clubEdit};
    for (size_t k = 0; k < 5; ++k)
        apply(t[k], L.identityEdits[k], s);
    apply(classCombo, L.classCombo, s);
    // A list box is as high as its font needs.
    classCombo->resize(classCombo->width(), classCombo->sizeHint().height());
    apply(timesLabel, L.timesLabel, s);
    apply(checkInButton, L.checkInButton, s);

    // Tab order of the point fields follows their tab indexes.
    QWidget* previous = nullptr;
    // The chain follows the order of pointEdits; only fields whose geometry has a tab index join
    // it, and fields without one keep their place in the chain.
    for (size_t i = 0; i < pointEdits.size(); ++i) {
        if (!L.pointEdits[i].tabIndex)
            continue;
        if (previous)
            setTabOrder(previous, pointEdits[i]);
        previous = pointEdits[i];
    }
}

void DeskWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    relayout();
}

void DeskWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        relayout();
}
