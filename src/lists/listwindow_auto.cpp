// The unattended display: one class after the other, in large type, following the results.
#include "lists/listwindow.h"

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "lists/autodisplaysettings.h"
#include "platform/environment.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"
#include "results/autocycle.h"
#include "results/listmodel.h"
#include "results/listquery.h"
#include "scoring/statistics.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>

// The menu item's check mark is the only record of whether the unattended display is running.
bool ListWindow::autoOn() const {
    return autoDisplayAction->isChecked();
}

// Acts as a toggle. When the display is off, it centres the settings dialog over this window,
// filled with the current class names, and changes the caption. When the display is on, it stops
// the display and empties the large class heading.
void ListWindow::onScoreChart() {
    if (!autoOn()) {
        autoInst->setClassNames(m_competition.classes());
        autoInst->adjustSize();
        autoInst->move(geometry().center() - autoInst->rect().center());
        autoInst->show();
        autoInst->raise();
        setWindowTitle(listCaption() +
                       QStringLiteral(" - Listor skapade med Vovize Viza, www.vovizeviza.se"));
    } else {
        setAutoDisplay(false);
        classLabel->clear();
    }
}

// Switches every display setting in one place. The dialog's font fields are used only while the
// display is on, and each is held to at least 1 point. When the display is off, the grids go back
// to 8 points.
void ListWindow::setAutoDisplay(bool on) {
    autoDisplayAction->setChecked(on);
    const double listSize = on ? std::max(1.0, fieldNumber(autoInst->txtFontList)) : 8;
    const double headSize = on ? std::max(1.0, fieldNumber(autoInst->txtFontRub)) : 8;
    for (QTableView* grid : {listGrid, DBPlac}) {
        QFont f = grid->font();
        f.setPointSizeF(listSize);
        grid->setFont(f);
        QFont h = grid->horizontalHeader()->font();
        h.setPointSizeF(headSize);
        grid->horizontalHeader()->setFont(h);
        // Rows are the font's line height plus 6 pixels, so larger type does not clip.
        grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    }
    // Only the class heading and the grids stay visible while the display runs.
    for (QWidget* w :
         std::initializer_list<QWidget*>{printButton, printAllButton, classCombo, countLabel})
        w->setVisible(!on);
    buttonPanel->setVisible(!on);
    classLabel->setVisible(on);
    QFont k = classLabel->font();
    k.setPointSizeF(std::max(1.0, fieldNumber(autoInst->txtFontKlass)));
    classLabel->setFont(k);
    // The place column is sized to fit three digits plus a 24-pixel margin, using the font just
    // set.
    DBPlac->resize(QFontMetrics(DBPlac->font()).horizontalAdvance(QStringLiteral("999")) + 24,
                   DBPlac->height());
    listGrid->verticalHeader()->setVisible(!on);

    // The delay is clamped to between 1 and 60 seconds, and the field is rewritten to match. For
    // example, 0 or an empty field gives 1000 ms and shows "1", while 90 gives 60000 ms and shows
    // "60". This happens even when the display is being switched off.
    long interval = fieldWholeNumber(autoInst->txtTimeDelay) * 1000;
    if (interval < 1000) {
        interval = 1000;
        autoInst->txtTimeDelay->setText(QStringLiteral("1"));
    } else if (interval > 60000) {
        interval = 60000;
        autoInst->txtTimeDelay->setText(QStringLiteral("60"));
    }
    displayTimer->setInterval(int(interval));
    if (on)
        displayTimer->start();
    else
        displayTimer->stop();
    // Layout is redone after the fonts and visibility change, so the grids take up the freed
    // space.
    relayout();
    // The combo box is hidden while the display runs, so it only gets focus when the display is
    // off.
    if (classCombo->isVisible())
        classCombo->setFocus();
}

// Empties the grid and the count for a class with no shooters. Replacing listSql means a later
// export or print uses this query instead of the one for the previous class.
void ListWindow::showEmptyClass() {
    if (autoOn())
        classLabel->setText(QStringLiteral("Väntar på skyttar..."));
    listSql = QStringLiteral("SELECT Kval FROM Viza WHERE ID=0");
    static_cast<ListModel*>(listGrid->model())->setRows(nullptr);
    countLabel->setText(QStringLiteral("Antal i listan: 0"));
    // The place column is refilled for a single row, and only when the place numbers can be read.
    if (auto places = ListQuery::placeNumbers(m_competition.exchange().env().programDir(), 1))
        static_cast<QStringListModel*>(DBPlac->model())->setStringList(*places);
}

void ListWindow::onDisplayTick() {
    // Nothing here may stop the cycle: a replaced database, a failed query or a failed count
    // only shows less this time; the next tick reads the current data again.
    // Nobody started on the trail yet: the last count read stays when the database cannot be
    // read this time.
    {
        // Inside this block, db is released before the class checks below open their own copies.
        CompetitionDatabase db = m_competition.exchange().db();
        if (const auto counts = countTrail(db, m_competition.currentTrail()))
            m_startedSeen = counts->started;
    }
    // The grids stay hidden until at least one shooter has started on the trail.
    if (m_startedSeen < 1 && autoOn()) {
        classLabel->setText(QStringLiteral("Väntar på skyttar..."));
        DBPlac->hide();
        listGrid->hide();
        return;
    }
    DBPlac->show();
    listGrid->show();
    Exchange& x = m_competition.exchange();
    const long stig = x.trailId;
    // Class numbers start at 2 at combo index 0, so index 3 is class 5, and next.klass - 2 maps
    // back to the index.
    const long current = classCombo->currentIndex() + 2;
    // Each check opens a fresh database copy for the trail read at this tick.
    const AutoCycle::Next next = AutoCycle::next(current, autoInst->ticked(), [&x, stig](long k) {
        CompetitionDatabase db = x.db();
        return db.checkClass(NumText(k), stig);
    });
    // If no ticked class has shooters, the class the cycle reached is still selected but shown
    // empty.
    if (next.found < 1) {
        classCombo->setCurrentIndex(int(next.klass - 2));
        showEmptyClass();
        return;
    }
    // onClassChosen loads and shows that class's rows.
    classCombo->setCurrentIndex(int(next.klass - 2));
    onClassChosen();
}
