// Check-in of a shooter and the counts of the statistics frame.
#include "data/competitiondatabase.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "platform/vbtext.h"
#include "platform/widgets/fieldnumber.h"
#include "scoring/statistics.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

void DeskWindow::onCheckIn() {
    if (fieldNumber(startNumberEdit) == 0)
        return;
    if (classCombo->currentIndex() == 0) {
        // No class: no time is recorded yet; the class is chosen and the card saved with
        // Enter, and that save completes the check-in (SaveHunter).
        if (classCombo->isEnabled()) {
            m_checkInNumber = fieldWholeNumber(startNumberEdit);
            ShowButton(false);
            SetFocus(classCombo);
        } else {
            SetFocus(focusParking);
        }
        return;
    }
    SaveHunter(true, false, true);
    ShowButton(false);
    timesLabel->setText(timeNow());
}

void DeskWindow::UpdateStat() {
    const Exchange& x = *m_exchange;
    if (!x.databaseOk)
        return;
    CompetitionDatabase db = x.db();
    const StatTexts t = refreshStatTexts(
        db, x.trailId, combinedStatisticsAction->isChecked(), m_info.scrAntStigar,
        {startedCountEdit->text(), finishedCountEdit->text(), remainingCountEdit->text()});
    startedCountEdit->setText(t.stat1);
    finishedCountEdit->setText(t.stat2);
    remainingCountEdit->setText(t.stat3);
}

void DeskWindow::onShowCombinedStatistics() {
    combinedStatisticsAction->setChecked(!combinedStatisticsAction->isChecked());
    startedCountEdit->clear();
    finishedCountEdit->clear();
    remainingCountEdit->clear();
}
